#pragma once

// What the journal sheets decide before anything is stored: the limits of their fields, the book sheet's
// problem line, the page sheet's clamps and the money sheet's amount. Pure functions, with the same for QML
// (JournalSheets.<name>).

#include <QObject>
#include <QString>
#include <QStringView>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vorela {

namespace journalsheets {

inline constexpr int kNoteLimit = 2000;      // code points, as the editor's counter counts
inline constexpr int kMoneyNoteLimit = 300;
inline constexpr int kBookTitleLimit = 120;
inline constexpr int kAuthorLimit = 80;
inline constexpr int kPageDigits = 6;
inline constexpr int kMaxPages = 100'000;
inline constexpr qint64 kMaxAmount = 1'000'000'000'000'000;

// Code points, a surrogate pair counting once.
int codePoints(QStringView text);
// The text's first `limit` code points (a pair is never split).
QString cutToCodePoints(const QString &text, int limit);
// "count / limit" in Persian digits.
QString counter(int count, int limit);

// One edit of a limited field, from `before` to `after` (both whole texts), held to `limit` code points without
// dropping anything already there: of the text the edit put in, only what fits is kept (with `digitsOnly`, only
// its digits 0-9 and ۰-۹); when none of it fits the edit is refused whole and the field keeps `before`. An edit
// that does not lengthen the text is always taken, so a longer text loaded into the field (a note from the
// service) stays whole until the user shortens it. `caret` is where the cursor belongs afterwards (UTF-16).
struct FittedEdit
{
    QString text;
    int caret = 0;
};
FittedEdit fitEdit(const QString &before, const QString &after, int limit, bool digitsOnly = false);

// The first failing check of the book sheet, or nothing: the title, a page count from 1 to 100,000, a current
// page (empty reads 0) not above the count.
std::optional<QString> bookProblem(const QString &title, const QString &total, const QString &current);
// The problem is shown only once both the title and the page count hold some text (blanks count).
bool showsBookProblem(const QString &title, const QString &total);
// What a book sheet opened with, and what its user changed of it. A field counts as changed when its text differs
// from the one it opened with (texts trimmed, digits of either set alike); only changed fields are written, so a
// value the sheet cannot show or type (a page count from the service past six digits, a negative one) stays.
struct OpenedBook
{
    QString title;
    QString author;
    QString total;   // the texts the page fields opened with
    QString current;
    int totalPages = 0;
    int currentPage = 0;
};
struct BookEdit
{
    std::optional<QString> title; // trimmed
    std::optional<QString> author;
    std::optional<int> totalPages;
    std::optional<int> currentPage;
};
BookEdit bookEdit(const OpenedBook &opened, const QString &title, const QString &author, const QString &total,
                  const QString &current);
// The book sheet's checks for an edit, on the changed fields only: a changed title must not be blank, a changed
// page count must be 1..100,000, and when either page field changed the page must not pass the count.
std::optional<QString> bookEditProblem(const OpenedBook &opened, const QString &title, const QString &author,
                                       const QString &total, const QString &current);
// Whether two texts of a number field stand for the same digits.
bool sameDigits(const QString &a, const QString &b);

// A typed page count or page: nothing when no digit is there or it is out of range.
int typedNumber(QStringView text);

// A book sheet's record map (BooksModel::record) as what the sheet opened with.
OpenedBook openedBook(const QVariantMap &record);

// The page sheet works in 0..max(total, 0): a book from the service may carry a negative count.
int pageLimit(int total);
int clampPage(qint64 page, int total);
// The page a typed text stands for (0 when it gives nothing), held to the range.
int pageFromText(QStringView text, int total);
// The steps and the slider move only when the book has at least one page.
bool pageControlsEnabled(int total);
bool finishesBook(int page, int total);
QString pageSaveText(int page, int total);

// A typed amount when it may be saved (1..10^15).
std::optional<qint64> savableAmount(QStringView text);
// The line under the amount field: the amount in toman when the field gives a number other than 0, else " ". A
// leading minus (a stored amount from the service) keeps its sign.
QString amountLine(QStringView text);

} // namespace journalsheets

class JournalSheets : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int noteLimit READ noteLimit CONSTANT)
    Q_PROPERTY(int moneyNoteLimit READ moneyNoteLimit CONSTANT)
    Q_PROPERTY(int bookTitleLimit READ bookTitleLimit CONSTANT)
    Q_PROPERTY(int authorLimit READ authorLimit CONSTANT)
    Q_PROPERTY(int pageDigits READ pageDigits CONSTANT)
public:
    using QObject::QObject;

    int noteLimit() const { return journalsheets::kNoteLimit; }
    int moneyNoteLimit() const { return journalsheets::kMoneyNoteLimit; }
    int bookTitleLimit() const { return journalsheets::kBookTitleLimit; }
    int authorLimit() const { return journalsheets::kAuthorLimit; }
    int pageDigits() const { return journalsheets::kPageDigits; }

    Q_INVOKABLE int codePoints(const QString &text) const { return journalsheets::codePoints(text); }
    // fitEdit for QML: {text, caret}.
    Q_INVOKABLE QVariantMap fit(const QString &before, const QString &after, int limit, bool digitsOnly) const;
    Q_INVOKABLE QString counter(const QString &text, int limit) const;
    Q_INVOKABLE QString persianNumber(int value) const;

    // "" when there is no problem.
    Q_INVOKABLE QString bookProblem(const QString &title, const QString &total, const QString &current) const;
    // For an edit: `opened` is the sheet's record map (BooksModel::record); "" when there is no problem.
    Q_INVOKABLE QString bookEditProblem(const QVariantMap &opened, const QString &title, const QString &author,
                                        const QString &total, const QString &current) const;
    Q_INVOKABLE bool showsBookProblem(const QString &title, const QString &total) const
    {
        return journalsheets::showsBookProblem(title, total);
    }
    Q_INVOKABLE int typedNumber(const QString &text) const { return journalsheets::typedNumber(text); }

    Q_INVOKABLE int pageLimit(int total) const { return journalsheets::pageLimit(total); }
    Q_INVOKABLE int clampPage(double page, int total) const;
    Q_INVOKABLE int pageFromText(const QString &text, int total) const { return journalsheets::pageFromText(text, total); }
    Q_INVOKABLE bool pageControlsEnabled(int total) const { return journalsheets::pageControlsEnabled(total); }
    Q_INVOKABLE bool finishesBook(int page, int total) const { return journalsheets::finishesBook(page, total); }
    Q_INVOKABLE QString pageSaveText(int page, int total) const { return journalsheets::pageSaveText(page, total); }
    Q_INVOKABLE QString pageSuffix(int total) const;
    Q_INVOKABLE QString pageQuestion(const QString &title) const;

    Q_INVOKABLE bool canSaveAmount(const QString &text) const { return journalsheets::savableAmount(text).has_value(); }
    // An edit may keep the amount it opened with whatever it is; a changed one must be savable.
    Q_INVOKABLE bool canSaveEditedAmount(const QString &opened, const QString &text) const
    {
        return journalsheets::sameDigits(opened, text) || journalsheets::savableAmount(text).has_value();
    }
    Q_INVOKABLE QString amountLine(const QString &text) const { return journalsheets::amountLine(text); }
};

} // namespace vorela
