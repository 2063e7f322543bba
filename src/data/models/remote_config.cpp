/*
 * Reads the service's configuration from JSON, filling gaps with defaults and dropping a quote
 * that has nothing to show.
 */
#include "data/models/remote_config.h"

#include "data/models/json_fields.h"
#include "data/models/models_texts.h"

namespace vorela {

std::optional<YearQuote> YearQuote::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const FieldReader in(value, "YearQuote");
    // Trimming comes before the empty test, so a text of three blanks counts as no quote.
    const QString text = in.text("text", QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QString title = in.text("title", QString()).trimmed();
    if (title.isEmpty())
        title = texts::yearQuoteDefaultTitle;
    return YearQuote{title, text, in.text("author", QString()).trimmed()};
}

RemoteConfig RemoteConfig::fromJson(const Json &map)
{
    const FieldReader in(map, "RemoteConfig");
    RemoteConfig out;
    out.aiEnabled = in.boolean("aiEnabled", true);
    out.supportPhone = in.text("supportPhone", QString());
    // A value that is not a map, null included, leaves the configuration without a quote instead
    // of refusing it.
    if (const Json *quote = in.find("yearQuote"))
        out.yearQuote = YearQuote::fromJson(*quote);
    // The fallback is the struct's own initial value, so the default version is written in one
    // place.
    out.minVersion = in.text("minVersion", out.minVersion);
    return out;
}

} // namespace vorela
