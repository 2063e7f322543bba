/*
 * Turns JSON values into checked Qt values for the record readers, and Qt values back into JSON.
 * Lookups go through find(), which makes null and absent the same; the required readers then
 * refuse, while the others return nothing or a fallback. A value that is present but wrong is
 * refused in both cases, never replaced by the fallback. Integer reads meet in truncated(), which
 * holds the range rules.
 */
#include "data/models/json_fields.h"

#include "core/utils/iso_time.h"

#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace vorela {

// The value must already be known to be a string, as get_ref throws the JSON library's own
// exception for another kind. The readers here test is_string() first.
QString jsonText(const Json &value)
{
    const auto &s = value.get_ref<const std::string &>();
    // The conversion takes a leading byte order mark for an encoding mark and drops it; in a text it is a
    // character of the text, kept so that the text is written back as it came.
    if (s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        QStringDecoder keepingMarks(QStringDecoder::Utf8,
                                    QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
        // decode() returns a lazy result that becomes a QString in this return, while the decoder
        // and the viewed bytes still exist.
        return keepingMarks.decode(QByteArrayView(s.data(), qsizetype(s.size())));
    }
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

Json toJson(const QString &text) { return text.toStdString(); }

Json toJson(const std::optional<QString> &text) { return text ? toJson(*text) : Json(nullptr); }

Json toJsonUtc(const std::optional<QDateTime> &moment)
{
    return moment && moment->isValid() ? toJson(toIsoUtc(*moment)) : Json(nullptr);
}

std::optional<QString> leadingCharacters(const QString &text, int count)
{
    // `end` counts UTF-16 units while `seen` counts characters. For "a", an emoji and "b" with
    // count 2, `end` goes from 0 to 1 to 3, so the pair stays whole. A surrogate without its
    // partner counts as one character.
    qsizetype end = 0;
    for (int seen = 0; seen < count; ++seen) {
        if (end >= text.size())
            return std::nullopt;
        end += text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate() ? 2 : 1;
    }
    return text.left(end);
}

// The reader keeps a reference to the map and the bare pointer to the record name, so both must
// outlive it.
FieldReader::FieldReader(const Json &map, const char *record) : m_map(map), m_record(record)
{
    if (!map.is_object())
        throw FormatError(QStringLiteral("%1: not a map").arg(QLatin1String(record)));
}

const Json *FieldReader::find(const char *key) const
{
    const auto it = m_map.find(key);
    if (it == m_map.end() || it->is_null())
        return nullptr;
    return &*it;
}

void FieldReader::refuse(const char *key, const char *problem) const
{
    throw FormatError(QStringLiteral("%1.%2: %3").arg(QLatin1String(m_record), QLatin1String(key), QLatin1String(problem)));
}

const Json &FieldReader::required(const char *key) const
{
    const Json *value = find(key);
    if (!value)
        refuse(key, "missing");
    return *value;
}

QString FieldReader::requiredText(const char *key) const
{
    const Json &value = required(key);
    if (!value.is_string())
        refuse(key, "not a text");
    return jsonText(value);
}

std::optional<QString> FieldReader::optionalText(const char *key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        refuse(key, "not a text");
    return jsonText(*value);
}

QString FieldReader::text(const char *key, const QString &fallback) const
{
    return optionalText(key).value_or(fallback);
}

bool isDateKey(QStringView key)
{
    // The size is tested first, so positions 4 and 7 exist when they are read.
    if (key.size() != 10 || key[4] != u'-' || key[7] != u'-')
        return false;
    int parts[3] = {0, 0, 0};
    int part = 0;
    for (qsizetype i = 0; i < key.size(); ++i) {
        // Each dash moves on to the next number, so "2024-02-30" is collected as 2024, 2 and 30,
        // which QDate then finds invalid.
        if (i == 4 || i == 7) {
            ++part;
            continue;
        }
        const char16_t c = key[i].unicode();
        // Only ASCII digits pass. QChar::isDigit would also let Persian digits through, and the
        // subtraction below would give wrong values for them.
        if (c < u'0' || c > u'9')
            return false;
        parts[part] = parts[part] * 10 + (c - u'0');
    }
    return QDate(parts[0], parts[1], parts[2]).isValid();
}

QString FieldReader::requiredDateKey(const char *key) const
{
    // "2024-03-05T10:00:00Z" becomes "2024-03-05"; what follows the tenth character is not
    // checked.
    std::optional<QString> cut = leadingCharacters(requiredText(key), 10);
    if (!cut)
        refuse(key, "shorter than a date");
    if (!isDateKey(*cut))
        refuse(key, "not a date");
    return *std::move(cut);
}

std::optional<QString> FieldReader::optionalDateKey(const char *key) const
{
    const std::optional<QString> text = optionalText(key);
    if (!text)
        return std::nullopt;
    std::optional<QString> cut = leadingCharacters(*text, 10);
    if (!cut)
        refuse(key, "shorter than a date");
    if (!isDateKey(*cut))
        refuse(key, "not a date");
    return cut;
}

qint64 FieldReader::truncated(const Json &value, const char *key, qint64 min, qint64 max) const
{
    // Unsigned comes first because is_number_integer() is also true for unsigned values, and
    // reading one above the signed 64-bit maximum as signed would wrap it. No check against `min`
    // is needed here, as both kinds of caller pass a negative one.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > std::uint64_t(max))
            refuse(key, "number out of range");
        return qint64(u);
    }
    if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        if (i < min || i > max)
            refuse(key, "number out of range");
        return i;
    }
    if (value.is_number_float()) {
        // The fraction goes before the range tests, so 3.9 gives 3, -3.9 gives -3, and
        // 2147483647.9 still fits an int.
        const double d = std::trunc(value.get<double>());
        // 2^63 is exact as a double; every double below it converts to a 64-bit integer.
        if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            refuse(key, "number out of range");
        // The cast comes after the test above because converting a double outside the 64-bit range
        // is undefined behaviour. The narrower limits of the caller are then compared exactly, as
        // integers.
        const auto i = static_cast<qint64>(d);
        if (i < min || i > max)
            refuse(key, "number out of range");
        return i;
    }
    refuse(key, "not a number");
}

int FieldReader::truncatedInt(const Json &value, const char *key) const
{
    // The limits passed here are those of int, so the cast loses nothing.
    return int(truncated(value, key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int FieldReader::integer(const char *key, int fallback) const
{
    return optionalInteger(key).value_or(fallback);
}

std::optional<int> FieldReader::optionalInteger(const char *key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    return truncatedInt(*value, key);
}

int FieldReader::requiredInteger(const char *key) const { return truncatedInt(required(key), key); }

qint64 FieldReader::requiredInteger64(const char *key) const
{
    return truncated(required(key), key, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

qint64 FieldReader::integer64(const char *key, qint64 fallback) const
{
    const Json *value = find(key);
    if (!value)
        return fallback;
    return truncated(*value, key, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

bool FieldReader::boolean(const char *key, bool fallback) const
{
    const Json *value = find(key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        refuse(key, "not a boolean");
    return value->get<bool>();
}

QDateTime FieldReader::requiredDateTime(const char *key) const
{
    std::optional<QDateTime> moment = parseIsoDateTime(requiredText(key));
    if (!moment)
        refuse(key, "not a date-time");
    return *std::move(moment);
}

std::optional<QDateTime> FieldReader::optionalDateTime(const char *key) const
{
    const std::optional<QString> text = optionalText(key);
    if (!text)
        return std::nullopt;
    // A text that does not parse is refused rather than read as absent, so a damaged deletion time
    // cannot make a deleted record look live.
    std::optional<QDateTime> moment = parseIsoDateTime(*text);
    if (!moment)
        refuse(key, "not a date-time");
    return moment;
}

} // namespace vorela
