#pragma once

// The service's switches and texts, and the quote of the year shown in the settings.

#include "core/json_fwd.h"

#include <QString>
#include <optional>

namespace vorela {

struct YearQuote
{
    QString title;  // "جمله سال" when the service gives none
    QString text;   // never empty
    QString author; // empty when none

    // Nothing when the value is not a map or its text is missing or blank; texts are trimmed. Refuses a text,
    // title or author that is not a text.
    static std::optional<YearQuote> fromJson(const Json &value);

    friend bool operator==(const YearQuote &, const YearQuote &) = default;
};

struct RemoteConfig
{
    bool aiEnabled = true; // the assistant and the AI report are offered
    QString supportPhone;
    std::optional<YearQuote> yearQuote;
    QString minVersion = QStringLiteral("0.0.0"); // lowest installed version that may run

    // The default value above stands while no answer of the service is stored.
    static RemoteConfig fromJson(const Json &map);

    friend bool operator==(const RemoteConfig &, const RemoteConfig &) = default;
};

} // namespace vorela
