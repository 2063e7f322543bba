#pragma once

// Reading and writing the fields of a record map. A FieldReader looks at one map on behalf of one record kind;
// every refusal is a FormatError that names the record and the key, so one bad record can be dropped by its
// caller without losing the others. Nothing else is thrown: numbers out of range, non-finite numbers and
// wrong kinds are refusals too.
//
// "Missing" below means the key is absent or holds null.

#include "core/errors.h"
#include "core/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vorela {

// The text of a JSON string (UTF-8) and back.
QString jsonText(const Json &value);
Json toJson(const QString &text);
Json toJson(const std::optional<QString> &text);                // null when absent
Json toJsonUtc(const std::optional<QDateTime> &moment);         // UTC ISO-8601 text; null when absent or invalid

// The first `count` characters (code points, so a surrogate pair is never cut) of a text that has at least that
// many; nothing for a shorter text.
std::optional<QString> leadingCharacters(const QString &text, int count);

// A date key as records hold it: "YYYY-MM-DD" of a day that exists.
bool isDateKey(QStringView key);

class FieldReader
{
public:
    // Refuses a value that is not a map.
    FieldReader(const Json &map, const char *record);

    const Json &map() const { return m_map; }
    // The value under `key`, or nullptr when it is missing (absent or null).
    const Json *find(const char *key) const;

    [[noreturn]] void refuse(const char *key, const char *problem) const;

    QString requiredText(const char *key) const;
    std::optional<QString> optionalText(const char *key) const;
    QString text(const char *key, const QString &fallback) const;

    // A text of at least 10 characters, cut to its first 10 (a date key, possibly taken from a date-time text);
    // refused unless those are a date key (isDateKey).
    QString requiredDateKey(const char *key) const;
    std::optional<QString> optionalDateKey(const char *key) const;

    // Numbers truncated toward zero; refused when the result does not fit.
    int integer(const char *key, int fallback) const;
    std::optional<int> optionalInteger(const char *key) const;
    qint64 requiredInteger64(const char *key) const;
    int requiredInteger(const char *key) const;
    qint64 integer64(const char *key, qint64 fallback) const;
    int truncatedInt(const Json &value, const char *key) const;

    bool boolean(const char *key, bool fallback) const;

    // ISO-8601 date-times, zone kept as written (see parseIsoDateTime).
    QDateTime requiredDateTime(const char *key) const;
    std::optional<QDateTime> optionalDateTime(const char *key) const;

private:
    qint64 truncated(const Json &value, const char *key, qint64 min, qint64 max) const;
    const Json &required(const char *key) const;

    const Json &m_map;
    const char *m_record;
};

// Reads one record and reports a refusal as nothing, with the reason in `error` when given.
template <class Record>
std::optional<Record> tryRead(const Json &value, QString *error = nullptr)
{
    try {
        return Record::fromJson(value);
    } catch (const FormatError &e) {
        if (error)
            *error = e.message();
        return std::nullopt;
    }
}

} // namespace vorela
