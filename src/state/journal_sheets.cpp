/*
 * Holds the rules the journal's entry sheets go by: counting and cutting text, reading typed
 * numbers, checking a book, keeping a page in range and judging an amount. The free functions in
 * journalsheets are stateless and work on the raw field text. Most JournalSheets methods are thin
 * wrappers that turn their results into types QML can hold, such as an empty string in place of a
 * missing optional.
 */
#include "state/journal_sheets.h"

#include "core/display_text.h"
#include "core/utils/dates.h"
#include "core/utils/numbers.h"
#include "state/journal_texts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorela {

namespace journalsheets {

namespace {
QString persian(qint64 value)
{
    return toPersianDigits(QString::number(value));
}
} // namespace

// A surrogate pair counts as one and a lone surrogate also as one, so an emoji outside the basic
// plane uses up one place of a limit, not two.
int codePoints(QStringView text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

// Steps as codePoints does, so a pair is never split. "a🎵b" cut to 2 stops at index 3 and keeps
// "a🎵".
QString cutToCodePoints(const QString &text, int limit)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (count == limit)
            return text.left(i);
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return text;
}

QString counter(int count, int limit)
{
    return persian(count) + QStringLiteral(" / ") + persian(limit);
}

// -1 stands for text that is no number and for a number too large for int.
int typedNumber(QStringView text)
{
    const std::optional<qint64> value = parseGroupedNumber(text);
    if (!value || *value > std::numeric_limits<int>::max())
        return -1;
    return int(*value);
}

// Reports the first problem in a fixed order: title, total, then current page. An unreadable
// current page counts as 0, and one equal to the total passes: with 300 pages, 300 is accepted and
// 301 is not.
std::optional<QString> bookProblem(const QString &title, const QString &total, const QString &current)
{
    if (title.trimmed().isEmpty())
        return VORELA_JT(titleMissing);
    const std::optional<qint64> pages = parseGroupedNumber(total);
    if (!pages || *pages < 1)
        return VORELA_JT(totalMissing);
    if (*pages > kMaxPages)
        return VORELA_JT(totalTooLarge);
    if (parseGroupedNumber(current).value_or(0) > *pages)
        return VORELA_JT(currentAboveTotal);
    return std::nullopt;
}

// Tests the untrimmed title, so a title of spaces counts as typed and bookProblem's complaint
// about it can show.
bool showsBookProblem(const QString &title, const QString &total)
{
    return !title.isEmpty() && !total.isEmpty();
}

int pageLimit(int total)
{
    // A negative total becomes 0, since std::clamp in clampPage needs its upper bound not below
    // its lower one.
    return std::max(total, 0);
}

int clampPage(qint64 page, int total)
{
    return int(std::clamp<qint64>(page, 0, pageLimit(total)));
}

int pageFromText(QStringView text, int total)
{
    return clampPage(parseGroupedNumber(text).value_or(0), total);
}

bool pageControlsEnabled(int total)
{
    return total >= 1;
}

bool finishesBook(int page, int total)
{
    return page >= total;
}

QString pageSaveText(int page, int total)
{
    if (finishesBook(page, total))
        return VORELA_JT(finishedIt);
    return VORELA_JT(savePagePrefix) + persian(page);
}

// Both ends are allowed: 1 and kMaxAmount can be saved, 0 cannot.
std::optional<qint64> savableAmount(QStringView text)
{
    const std::optional<qint64> amount = parseGroupedNumber(text);
    if (!amount || *amount < 1 || *amount > kMaxAmount)
        return std::nullopt;
    return amount;
}

QString amountLine(QStringView text)
{
    const qint64 amount = parseGroupedNumber(text).value_or(0);
    return amount != 0 ? tomanText(amount) : QStringLiteral(" ");
}

} // namespace journalsheets

QString JournalSheets::counter(const QString &text, int limit) const
{
    return journalsheets::counter(journalsheets::codePoints(text), limit);
}

QString JournalSheets::digits(const QString &text, int maxDigits) const
{
    return filterDigitInput(text, maxDigits);
}

QString JournalSheets::persianNumber(int value) const
{
    return toPersianDigits(QString::number(value));
}

QString JournalSheets::bookProblem(const QString &title, const QString &total, const QString &current) const
{
    return journalsheets::bookProblem(title, total, current).value_or(QString());
}

int JournalSheets::clampPage(double page, int total) const
{
    // NaN would pass through std::clamp unchanged, and converting it to an integer is undefined.
    // The 1e12 bounds do the same service for infinities and huge values; after that 12.5 rounds
    // to 13, and a total of 10 brings it to 10.
    if (std::isnan(page))
        return 0;
    return journalsheets::clampPage(qint64(std::clamp(std::round(page), -1e12, 1e12)), total);
}

QString JournalSheets::pageSuffix(int total) const
{
    return VORELA_JT(pageOf) + toPersianDigits(QString::number(total));
}

QString JournalSheets::pageQuestion(const QString &title) const
{
    return VORELA_JT(quoteOpen) + isolated(title) + VORELA_JT(pageQuestion);
}

} // namespace vorela
