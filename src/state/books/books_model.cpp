/*
 * Turns the controller's books into one flat list of heading and card rows, and passes what the
 * book sheets enter back to the controller. Data flows one way: an operation goes to the
 * controller, its stateChanged signal runs rebuild(), and rebuild() merges the new rows into the
 * old ones. The operations never touch the rows themselves. They report success for each outcome
 * but Failed, so a sheet stays open only when something was refused.
 */
#include "state/books/books_model.h"

#include "core/display_text.h"
#include "core/messages.h"
#include "core/utils/dates.h"
#include "core/utils/numbers.h"
#include "services/progress/percent.h"
#include "services/progress/progress_texts.h"
#include "state/journal/journal_controllers.h"
#include "state/journal/journal_sheets.h"
#include "state/journal/journal_texts.h"
#include "state/shared/row_changes.h"

#include <cmath>

namespace vorela {

// A row is either a heading, with a label and no book, or a card, with a book and an empty label.
// The defaulted comparison covers all three fields, so rebuild() also notices a card whose unsent
// mark alone has changed.
struct BooksModel::Row
{
    QString label;            // a heading row when not empty
    std::optional<Book> book; // a card
    bool unsent = false;      // the book waits to be sent
    friend bool operator==(const Row &, const Row &) = default;
};

namespace {
QString persian(qint64 value)
{
    return toPersianDigits(QString::number(value));
}

using Outcome = JournalController::Outcome;

std::optional<BooksController::Fields> bookFieldsOf(const QString &title, const QString &author, const QString &totalText,
                                                const QString &currentText)
{
    // The sheet's own check runs first, so fields with a problem never reach the controller.
    if (journalsheets::bookProblem(title, totalText, currentText))
        return std::nullopt;
    BooksController::Fields fields;
    fields.title = title;
    fields.author = author;
    // A text that passed the check but yields no number counts as 0.
    fields.totalPages = int(parseGroupedNumber(totalText).value_or(0));
    fields.currentPage = int(parseGroupedNumber(currentText).value_or(0));
    return fields;
}
} // namespace

BooksModel::BooksModel(QObject *parent) : QAbstractListModel(parent) {}
BooksModel::~BooksModel() = default;

int BooksModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString BooksModel::percentText(const Book &book)
{
    // progress() is a fraction: 0.25 becomes 25 before rounding.
    return persian(percent::rounded(book.progress() * 100)) + progress_texts::percentSign;
}

QString BooksModel::pagesText(const Book &book)
{
    if (BooksState::isFinished(book))
        return VORELA_JT(finishedLinePrefix) + persian(book.totalPages) + VORELA_JT(finishedLineSuffix);
    // With 120 of 300 pages read, the line names 120, 300 and the 180 left. The subtraction is
    // done in 64 bits, so it cannot overflow an int.
    return VORELA_JT(pagePrefix) + persian(book.currentPage) + VORELA_JT(pageMiddle) + persian(book.totalPages)
           + VORELA_JT(pageDash) + persian(qint64(book.totalPages) - book.currentPage) + VORELA_JT(pagesLeft);
}

QVariant BooksModel::data(const QModelIndex &index, int role) const
{
    // This also turns away rows out of range and indexes of other models, which the unchecked
    // access to m_rows below relies on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[size_t(index.row())];
    if (role == KindRole)
        return row.book ? QStringLiteral("book") : QStringLiteral("label");
    if (role == LabelRole)
        return row.label;
    // Must come before the switch, where the display role would answer with the empty book's title
    // instead of the heading.
    if (!row.book && role == Qt::DisplayRole)
        return row.label;
    // A heading row answers a card's roles with empty values of their types.
    static const Book none;
    const Book &book = row.book ? *row.book : none;
    switch (role) {
    case BookIdRole:
        return book.id;
    case Qt::DisplayRole:
    case TitleRole:
        return book.title;
    case AuthorRole:
        return book.author;
    case FinishedRole:
        return BooksState::isFinished(book);
    case UnsentRole:
        return row.unsent;
    case ProgressRole:
        return book.progress();
    // Formatting the empty book would still print a percent sign, so a heading gets an empty text
    // here and for the pages line.
    case PercentTextRole:
        return row.book ? percentText(book) : QString();
    case PagesTextRole:
        return row.book ? pagesText(book) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> BooksModel::roleNames() const
{
    return {{KindRole, "kind"},         {LabelRole, "label"},         {BookIdRole, "bookId"},
            {TitleRole, "title"},       {AuthorRole, "author"},       {FinishedRole, "finished"},
            {UnsentRole, "unsent"},     {ProgressRole, "progress"},   {PercentTextRole, "percentText"},
            {PagesTextRole, "pagesText"}};
}

BooksController *BooksModel::controller() const
{
    return m_controller.data();
}

void BooksModel::setController(BooksController *controller)
{
    if (m_controller == controller)
        return;
    // The old controller is cut off first, so that only the present one can trigger rebuild(). On
    // the first call there is no connection yet, and disconnecting does nothing.
    disconnect(m_connection);
    // The QPointer turns null when the controller is destroyed, which is why the other methods
    // test it before use.
    m_controller = controller;
    if (controller)
        m_connection = connect(controller, &BooksController::stateChanged, this, &BooksModel::rebuild);
    emit controllerChanged();
    rebuild();
}

bool BooksModel::isEmpty() const
{
    // Asks the controller's state, not the rows; having no controller counts as empty.
    return !m_controller || m_controller->state().books.empty();
}

QVariantMap BooksModel::record(const QString &bookId) const
{
    if (!m_controller)
        return {};
    for (const Book &book : m_controller->state().books) {
        if (book.id == bookId) {
            return {{QStringLiteral("title"), book.title},
                    {QStringLiteral("author"), book.author},
                    {QStringLiteral("total"), persian(book.totalPages)},
                    {QStringLiteral("current"), persian(book.currentPage)},
                    {QStringLiteral("totalPages"), book.totalPages},
                    {QStringLiteral("currentPage"), book.currentPage}};
        }
    }
    return {};
}

QString BooksModel::deleteQuestion(const QString &bookId) const
{
    // For a book that is gone, record() is empty and the title is read as an empty string.
    return VORELA_JT(quoteOpen) + isolated(record(bookId).value(QStringLiteral("title")).toString()) + VORELA_JT(deleteBookSuffix);
}

bool BooksModel::add(const QString &title, const QString &author, const QString &totalText, const QString &currentText)
{
    const auto fields = bookFieldsOf(title, author, totalText, currentText);
    if (!fields || !m_controller)
        return false;
    return m_controller->add(*fields) != Outcome::Failed;
}

bool BooksModel::save(const QString &bookId, const QVariantMap &opened, const QString &title, const QString &author,
                      const QString &totalText, const QString &currentText)
{
    const journalsheets::OpenedBook from = journalsheets::openedBook(opened);
    // The edit is worked out only after this check has passed, and both compare against the same
    // opened record.
    if (!m_controller || journalsheets::bookEditProblem(from, title, author, totalText, currentText))
        return false;
    const journalsheets::BookEdit edit = journalsheets::bookEdit(from, title, author, totalText, currentText);
    return m_controller->save(bookId, {.title = edit.title,
                                       .author = edit.author,
                                       .totalPages = edit.totalPages,
                                       .currentPage = edit.currentPage})
        != Outcome::Failed;
}

bool BooksModel::setPage(const QString &bookId, int page)
{
    if (!m_controller)
        return false;
    const Outcome outcome = m_controller->setPage(bookId, page);
    // Only a real save may congratulate; the other outcomes that are not failures close the sheet
    // without a word.
    if (outcome == Outcome::Saved) {
        // The book is looked up again after the save, so the test goes by what is stored and not
        // by the page asked for. A book no longer there gives nothing and no message.
        if (const std::optional<Book> stored = [&]() -> std::optional<Book> {
                for (const Book &book : m_controller->state().books) {
                    if (book.id == bookId)
                        return book;
                }
                return std::nullopt;
            }();
            stored && BooksState::isFinished(*stored) && stored->totalPages >= 1) {
            Messages::instance().showMessage(VORELA_JT(bravoPrefix) + isolated(stored->title) + VORELA_JT(bravoSuffix));
        }
    }
    return outcome != Outcome::Failed;
}

bool BooksModel::readAgain(const QString &bookId)
{
    // Goes straight to the controller, past the congratulation in setPage(). Without a controller
    // there is nothing to do and the answer is true, whereas add(), save() and setPage() answer
    // false.
    return !m_controller || m_controller->setPage(bookId, 0) != Outcome::Failed;
}

bool BooksModel::remove(const QString &bookId)
{
    return !m_controller || m_controller->remove(bookId) != Outcome::Failed;
}

void BooksModel::rebuild()
{
    // The whole new list is built aside while m_rows stays as the views know it; without a
    // controller it stays empty and the old rows go.
    std::vector<Row> rows;
    if (m_controller) {
        const std::vector<Book> reading = m_controller->state().reading();
        const std::vector<Book> finished = m_controller->state().finished();
        // A group without books gets no heading. Two books being read and one finished make five
        // rows: heading, two cards, heading, card.
        if (!reading.empty()) {
            rows.push_back({VORELA_JT(readingPrefix) + persian(qint64(reading.size())) + u')', std::nullopt});
            for (const Book &book : reading)
                rows.push_back({QString(), book, m_controller->state().isUnsent(book)});
        }
        if (!finished.empty()) {
            rows.push_back({VORELA_JT(finishedPrefix) + persian(qint64(finished.size())) + VORELA_JT(finishedSuffix),
                            std::nullopt});
            for (const Book &book : finished)
                rows.push_back({QString(), book, m_controller->state().isUnsent(book)});
        }
    }
    // Row by row, so that the list keeps its place across a save or a sync. A heading is the same row while its
    // count changes.
    const QString readingKey = VORELA_JT(readingPrefix);
    applyRowChanges(
        m_rows, std::move(rows),
        [&readingKey](const Row &row) {
            // The key says which row is which across a rebuild. A card's starts with "b" and a
            // heading's with "h:", so no book id can collide with a heading. Moving between the
            // groups does not change a card's key. The heading is known by its prefix because the
            // count follows it.
            return row.book ? u'b' + row.book->id
                            : (row.label.startsWith(readingKey) ? QStringLiteral("h:reading") : QStringLiteral("h:finished"));
        },
        [](const Row &a, const Row &b) { return a == b; }, VORELA_ROW_ANNOUNCE);
    // Sent last, when the rows are already in place, and on every rebuild, since `empty` depends
    // on it.
    emit viewChanged();
}

} // namespace vorela

#include "moc_books_model.cpp"
