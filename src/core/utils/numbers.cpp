/*
 * Filters typed digits, parses amounts and formats them in groups of three. The field filter and
 * its check share one digit test, so they accept the same characters, while parsing first maps
 * digits to ASCII and is therefore more lenient.
 */
#include "core/utils/numbers.h"

#include "core/utils/dates.h"
#include "core/utils/format_texts.h"

#include <algorithm>
#include <limits>

namespace vorela {
namespace {

bool isInputDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'\u06F0' && u <= u'\u06F9');
}

} // namespace

QString filterDigitInput(QStringView text, int maxDigits)
{
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), std::max(maxDigits, 0)));
    for (QChar c : text) {
        // The limit counts kept digits, so dropped characters do not use it up: "1a2b3" with a
        // limit of 2 gives "12".
        if (out.size() >= maxDigits)
            break;
        if (isInputDigit(c))
            out += c;
    }
    return out;
}

bool isDigitInput(QStringView text, int maxDigits)
{
    return text.size() <= maxDigits && std::all_of(text.begin(), text.end(), isInputDigit);
}

std::optional<qint64> parseGroupedNumber(QStringView text)
{
    const QString latin = toLatinDigits(text);
    constexpr quint64 limit = quint64(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    // Tells a typed 0 from a text without digits.
    bool any = false;
    for (QChar c : latin) {
        if (c < u'0' || c > u'9')
            continue;
        any = true;
        const quint64 digit = c.unicode() - u'0';
        // Tests value * 10 + digit against the limit without computing it, so nothing wraps.
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (!any)
        return std::nullopt;
    return qint64(value);
}

QString groupedDigits(qint64 value)
{
    // Work on the magnitude as unsigned so the smallest 64-bit value has a magnitude too.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    const QString digits = QString::number(magnitude);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (value < 0)
        out += texts::minusSign;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // Counts the digits still to come: 1234567 gets separators before indexes 1 and 4. The `i
        // > 0` test prevents a leading one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += texts::thousandsSeparator;
        out += digits[i];
    }
    return toPersianDigits(out);
}

QString tomanText(qint64 value) { return groupedDigits(value) + texts::tomanSuffix; }

} // namespace vorela
