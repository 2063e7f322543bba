#pragma once

// Number fields and amounts: typed digits in, grouped Persian amounts out.

#include <QString>
#include <QStringView>
#include <optional>

namespace vorela {

inline constexpr int kDefaultMaxInputDigits = 15;

// The filter of a number field, applied to the whole text after each edit: keeps only ASCII and Persian digits
// (Arabic-Indic digits and everything else are dropped), then cuts the text to `maxDigits` characters.
QString filterDigitInput(QStringView text, int maxDigits = kDefaultMaxInputDigits);

// Whether a text already passes filterDigitInput unchanged.
bool isDigitInput(QStringView text, int maxDigits = kDefaultMaxInputDigits);

// A typed amount: digits of any of the three sets are read, every other character (separators, spaces, signs)
// is dropped. Nothing when no digit remains or the number does not fit a signed 64-bit integer.
std::optional<qint64> parseGroupedNumber(QStringView text);

// The absolute value with "٬" between groups of three digits, "−" before a negative value, Persian digits:
// 1234567 gives "۱٬۲۳۴٬۵۶۷", -5000 gives "−۵٬۰۰۰". Defined for the whole 64-bit range.
QString groupedDigits(qint64 value);

// groupedDigits followed by " تومان".
QString tomanText(qint64 value);

} // namespace vorela
