/*
 * Turns the raw text of the journal sheets' fields into fitted text, clamped pages, parsed amounts
 * and problem messages. The free functions in journalsheets do the work and keep no state, so they
 * can be called in any order. The JournalSheets methods at the end adapt them for QML: an optional
 * problem becomes an empty string, a fitted edit becomes a map, and a slider's double becomes a
 * page. For a book edit, openedBook unpacks the record, bookEdit finds the changed fields, and
 * bookEditProblem checks just those.
 */
#include "state/journal/journal_sheets.h"

#include "core/display_text.h"
#include "core/utils/dates.h"
#include "core/utils/numbers.h"
#include "state/journal/journal_texts.h"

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

int codePoints(QStringView text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The bound is tested before text[i + 1] is read. A surrogate without its partner counts
        // as one, so broken text still gets a count; "a🎉" is three UTF-16 units but gives 2.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

QString cutToCodePoints(const QString &text, int limit)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Tested before the next code point is taken, so the cut falls on a boundary and a limit
        // of 0 gives an empty text. A negative limit would never match and would return the whole
        // text.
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

FittedEdit fitEdit(const QString &before, const QString &after, int limit, bool digitsOnly)
{
    if (!digitsOnly && codePoints(after) <= limit)
        return {after, int(after.size())};
    // The changed part lies between what both texts share at the start and at the end; a surrogate pair is
    // never split between the shared and the changed parts.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    if (prefix > 0 && after[prefix - 1].isHighSurrogate())
        --prefix;
    qsizetype suffix = 0;
    // Stopping at shorter - prefix keeps the shared start and end from overlapping. From "aa" to
    // "aaa" the prefix takes 2 and the suffix 0, leaving one typed "a"; without the bound the same
    // letters would be counted twice.
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    if (suffix > 0 && after[after.size() - suffix].isLowSurrogate())
        --suffix;
    const QString removed = before.mid(prefix, before.size() - prefix - suffix);
    const QString typed = after.mid(prefix, after.size() - prefix - suffix);
    const QString inserted = digitsOnly ? filterDigitInput(typed, int(typed.size())) : typed;

    // With limit 5, "abcd" becoming "abXYZcd" has nothing removed and 4 kept, so the room is 1:
    // the result is "abXcd" with the caret at 3. In a text already over the limit, the room is
    // still as large as what was removed, so replacing two characters by two works.
    const int removedCount = codePoints(removed);
    const int kept = codePoints(before) - removedCount;
    // An edit that does not lengthen the text is always taken.
    const int room = std::max(limit - kept, removedCount);
    const QString part = cutToCodePoints(inserted, std::max(room, 0));
    // A pure deletion has an empty typed part and must pass here, or text could not be deleted
    // from a digits-only or overlong field.
    if (part.isEmpty() && !typed.isEmpty())
        return {before, int(prefix + removed.size())}; // nothing of it fits: refused whole
    return {after.left(prefix) + part + after.right(suffix), int(prefix + part.size())};
}

bool sameDigits(const QString &a, const QString &b)
{
    // Compares the characters, not the numbers: "۱۲" and "12" are the same, while an emptied field
    // differs from "0".
    return a == b || toLatinDigits(a) == toLatinDigits(b);
}

OpenedBook openedBook(const QVariantMap &record)
{
    // A key absent from the map reads as an empty text or 0, so the key names here must match
    // those the record map is built with.
    OpenedBook opened;
    opened.title = record.value(QStringLiteral("title")).toString();
    opened.author = record.value(QStringLiteral("author")).toString();
    opened.total = record.value(QStringLiteral("total")).toString();
    opened.current = record.value(QStringLiteral("current")).toString();
    opened.totalPages = record.value(QStringLiteral("totalPages")).toInt();
    opened.currentPage = record.value(QStringLiteral("currentPage")).toInt();
    return opened;
}

namespace {
// A page field's number; nothing when it holds no number that fits.
std::optional<int> pageNumber(const QString &text)
{
    const std::optional<qint64> value = parseGroupedNumber(text);
    // Checked while still 64 bits wide, because narrowing first could turn a huge number into a
    // plausible page.
    if (!value || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}
} // namespace

BookEdit bookEdit(const OpenedBook &opened, const QString &title, const QString &author, const QString &total,
                  const QString &current)
{
    BookEdit edit;
    if (title.trimmed() != opened.title.trimmed())
        edit.title = title.trimmed();
    if (author.trimmed() != opened.author.trimmed())
        edit.author = author.trimmed();
    // A changed count that cannot be read is set to 0 rather than left unset, so bookEditProblem
    // still sees the field as changed and rejects it.
    if (!sameDigits(total, opened.total))
        edit.totalPages = pageNumber(total).value_or(0);
    if (!sameDigits(current, opened.current))
        edit.currentPage = current.trimmed().isEmpty() ? 0 : pageNumber(current).value_or(0);
    return edit;
}

std::optional<QString> bookEditProblem(const OpenedBook &opened, const QString &title, const QString &author,
                                       const QString &total, const QString &current)
{
    const BookEdit edit = bookEdit(opened, title, author, total, current);
    if (edit.title && edit.title->isEmpty())
        return VORELA_JT(titleMissing);
    if (edit.totalPages) {
        // The text is parsed again because edit.totalPages holds 0 for a number too big for an
        // int; 99999999999 must report too many pages, not a missing count.
        const std::optional<qint64> pages = parseGroupedNumber(total);
        if (!pages || *pages < 1)
            return VORELA_JT(totalMissing);
        if (*pages > kMaxPages)
            return VORELA_JT(totalTooLarge);
    }
    // A field left alone takes part with its opened value: on a book opened at page 120 of 300,
    // changing the count to 100 is refused. If neither page field changed, the test is skipped, so
    // a title can be corrected on a book whose stored page already exceeds its count.
    if ((edit.totalPages || edit.currentPage)
        && qint64(edit.currentPage.value_or(opened.currentPage)) > qint64(edit.totalPages.value_or(opened.totalPages)))
        return VORELA_JT(currentAboveTotal);
    return std::nullopt;
}

int typedNumber(QStringView text)
{
    const std::optional<qint64> value = parseGroupedNumber(text);
    // -1 stands for no usable number, which keeps it apart from a typed 0.
    if (!value || *value > std::numeric_limits<int>::max())
        return -1;
    return int(*value);
}

std::optional<QString> bookProblem(const QString &title, const QString &total, const QString &current)
{
    if (title.trimmed().isEmpty())
        return VORELA_JT(titleMissing);
    const std::optional<qint64> pages = parseGroupedNumber(total);
    if (!pages || *pages < 1)
        return VORELA_JT(totalMissing);
    if (*pages > kMaxPages)
        return VORELA_JT(totalTooLarge);
    // An empty page field counts as page 0 here. The comparison stays in 64 bits, so a very long
    // number cannot wrap below the count.
    if (parseGroupedNumber(current).value_or(0) > *pages)
        return VORELA_JT(currentAboveTotal);
    return std::nullopt;
}

bool showsBookProblem(const QString &title, const QString &total)
{
    return !title.isEmpty() && !total.isEmpty();
}

int pageLimit(int total)
{
    return std::max(total, 0);
}

int clampPage(qint64 page, int total)
{
    // std::clamp requires the upper bound not to be below the lower one; pageLimit guarantees that
    // by turning a negative total into 0.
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
    // The same comparison as BooksState::isFinished, so the button's wording and the finished list
    // agree. A book with 0 pages is finished at page 0.
    return page >= total;
}

QString pageSaveText(int page, int total)
{
    if (finishesBook(page, total))
        return VORELA_JT(finishedIt);
    return VORELA_JT(savePagePrefix) + persian(page);
}

std::optional<qint64> savableAmount(QStringView text)
{
    const std::optional<qint64> amount = parseGroupedNumber(text);
    if (!amount || *amount < 1 || *amount > kMaxAmount)
        return std::nullopt;
    return amount;
}

QString amountLine(QStringView text)
{
    // Unreadable text becomes 0 and so ends as the blank line. The amount > 0 test below keeps an
    // already negative value from being flipped back.
    qint64 amount = parseGroupedNumber(text).value_or(0);
    if (text.startsWith(u'-') && amount > 0)
        amount = -amount;
    return amount != 0 ? tomanText(amount) : QStringLiteral(" ");
}

} // namespace journalsheets

QString JournalSheets::counter(const QString &text, int limit) const
{
    return journalsheets::counter(journalsheets::codePoints(text), limit);
}

QVariantMap JournalSheets::fit(const QString &before, const QString &after, int limit, bool digitsOnly) const
{
    const journalsheets::FittedEdit fitted = journalsheets::fitEdit(before, after, limit, digitsOnly);
    return {{QStringLiteral("text"), fitted.text}, {QStringLiteral("caret"), fitted.caret}};
}

QString JournalSheets::bookEditProblem(const QVariantMap &opened, const QString &title, const QString &author,
                                       const QString &total, const QString &current) const
{
    return journalsheets::bookEditProblem(journalsheets::openedBook(opened), title, author, total, current)
        .value_or(QString());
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
    if (std::isnan(page))
        return 0;
    // Rounds to the nearest page, so 12.6 of 300 gives 13. The 1e12 bounds make the cast valid
    // even for infinities and lie beyond any int total, so they never change the result.
    return journalsheets::clampPage(qint64(std::clamp(std::round(page), -1e12, 1e12)), total);
}

QString JournalSheets::pageSuffix(int total) const
{
    return VORELA_JT(pageOf) + toPersianDigits(QString::number(total));
}

QString JournalSheets::pageQuestion(const QString &title) const
{
    // The closing quote mark is the first character of the pageQuestion text, so the two texts
    // must stay a pair around the title.
    return VORELA_JT(quoteOpen) + isolated(title) + VORELA_JT(pageQuestion);
}

} // namespace vorela

#include "moc_journal_sheets.cpp"
