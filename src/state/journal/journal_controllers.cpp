/*
 * Runs the notes, money and books journals over one local store. An add, edit or removal builds or
 * looks up a record and passes through saveRecord or deleteRecord to write, which stores it,
 * reloads the state and asks the planner for a sync. The state is thus read back from the
 * repository after a write, not patched in place, and the same reload follows each sync. The base
 * class holds this shared path, while the derived controllers supply load and the rules for their
 * fields.
 */
#include "state/journal/journal_controllers.h"

#include "core/messages.h"
#include "data/local/local_store.h"
#include "data/repositories/planner_repository.h"
#include "state/journal/journal_sheets.h"
#include "state/journal/journal_texts.h"
#include "state/shared/planner_controller.h"
#include "state/shared/sync_revision.h"

#include <QDebug>
#include <QUuid>

#include <algorithm>

namespace vorela {

namespace js = journalsheets;

namespace {
QSet<QString> idSet(const QStringList &ids)
{
    return QSet<QString>(ids.begin(), ids.end());
}

// What differs between the journals' records: where the store keeps them, and what their writes are called in
// a failure's report.
template <typename Record> struct Kind;

// The primary template is only declared, so a record type without a specialization like this one
// fails to compile when liveRecord, saveRecord or deleteRecord is used with it.
template <> struct Kind<Note>
{
    static constexpr const char *saving = "saving a note";
    static constexpr const char *deleting = "deleting a note";
    static std::optional<Note> find(const LocalStore &store, const QString &id) { return store.note(id); }
    static void save(PlannerRepository &repository, const Note &note) { repository.saveNote(note); }
    static void erase(PlannerRepository &repository, const Note &note) { repository.deleteNote(note); }
};

template <> struct Kind<MoneyTransaction>
{
    static constexpr const char *saving = "saving a money record";
    static constexpr const char *deleting = "deleting a money record";
    static std::optional<MoneyTransaction> find(const LocalStore &store, const QString &id)
    {
        return store.transaction(id);
    }
    static void save(PlannerRepository &repository, const MoneyTransaction &record)
    {
        repository.saveTransaction(record);
    }
    static void erase(PlannerRepository &repository, const MoneyTransaction &record)
    {
        repository.deleteTransaction(record);
    }
};

template <> struct Kind<Book>
{
    static constexpr const char *saving = "saving a book";
    static constexpr const char *deleting = "deleting a book";
    static std::optional<Book> find(const LocalStore &store, const QString &id) { return store.book(id); }
    static void save(PlannerRepository &repository, const Book &book) { repository.saveBook(book); }
    static void erase(PlannerRepository &repository, const Book &book) { repository.deleteBook(book); }
};
} // namespace

// ---- Shared

JournalController::JournalController(const Links &links, QObject *parent) : QObject(parent), m_links(links)
{
    // After every planner sync, successful or not, the state shows what the store now holds.
    connect(&m_links.revision, &SyncRevision::valueChanged, this,
            [this] { guarded("reloading a journal", [this] { reload(); }); });
}

// The new state is in place before the signal, so listeners can read it at once.
void JournalController::reload()
{
    load();
    emit stateChanged();
}

// Failed means that nothing was reported as stored: either an account is signing out or the work
// itself failed. Saved speaks for the local write alone, not for the reload or the sync that
// follow it.
JournalController::Outcome JournalController::write(const char *where, const std::function<void()> &work)
{
    if (m_links.planner.isSigningOut()) {
        // The account is leaving or gone: nothing may be stored for the next one to send.
        qWarning().noquote() << "JournalController: refused" << where << "- no account is signed in";
        return Outcome::Failed;
    }
    // A failed write ends here, with no reload and no sync request.
    if (!guarded(where, work))
        return Outcome::Failed;
    // The write is stored; a failing reload must not undo the sync request.
    guarded(where, [this] { reload(); });
    m_links.planner.syncSoon();
    return Outcome::Saved;
}

// For edits of a record that was deleted while its editor was open: the user is told, because the
// typed changes are lost. deleteRecord returns Gone without the message, as the record is already
// away as wanted.
JournalController::Outcome JournalController::gone()
{
    Messages::instance().showMessage(VORELA_JT(goneMeanwhile));
    return Outcome::Gone;
}

// Reads the store, not the loaded state, so it sees a deletion the screen has yet to show. A
// record marked as deleted can still be in the store; here it counts as missing.
template <typename Record> std::optional<Record> JournalController::liveRecord(const QString &id) const
{
    std::optional<Record> stored = Kind<Record>::find(m_links.store, id);
    if (stored && stored->isDeleted())
        stored.reset();
    return stored;
}

template <typename Record> JournalController::Outcome JournalController::saveRecord(const Record &record)
{
    return write(Kind<Record>::saving, [&] { Kind<Record>::save(m_links.repository, record); });
}

// The repository gets the record as stored now, not a copy the caller held. Removing the same id
// twice gives Gone the second time and writes nothing.
template <typename Record> JournalController::Outcome JournalController::deleteRecord(const QString &id)
{
    const std::optional<Record> stored = liveRecord<Record>(id);
    if (!stored)
        return Outcome::Gone;
    return write(Kind<Record>::deleting, [&] { Kind<Record>::erase(m_links.repository, *stored); });
}

// A random UUID is made on the device, so a record has its final id before any sync.
QString JournalController::newId() const
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QDateTime JournalController::nowToTheMillisecond() const
{
    // QDateTime holds whole milliseconds, the finest part the stored form keeps.
    return m_links.clock.now();
}

// ---- Notes

NotesController::NotesController(const Links &links, QObject *parent) : JournalController(links, parent)
{
    // Called here and not in the base constructor, where a virtual call would not reach this
    // class. No stateChanged is sent for this first load.
    load();
}

void NotesController::load()
{
    // Filled aside and moved in at the end, so a load that fails halfway leaves the former state
    // whole. The other journals do the same.
    NotesState next;
    next.notes = m_links.repository.notes();
    next.unsent = idSet(m_links.repository.unsentNoteIds());
    m_state = std::move(next);
}

JournalController::Outcome NotesController::add(const QString &date, NoteKind kind, const QString &text)
{
    // Trimmed again because the cut can end on a space: with a limit of 5, "abcd efg" is cut to
    // "abcd " and stored as "abcd".
    const QString trimmed = js::cutToCodePoints(text.trimmed(), js::kNoteLimit).trimmed();
    if (trimmed.isEmpty())
        return Outcome::Unchanged;
    Note note;
    note.id = newId();
    note.kind = kind;
    note.date = date;
    note.text = trimmed;
    note.writtenAt = nowToTheMillisecond();
    return saveRecord(note);
}

// The record is looked up before the text is judged, so even an unchanged text reports a note that
// is gone.
JournalController::Outcome NotesController::edit(const QString &id, const QString &text,
                                                 const std::optional<QString> &opened)
{
    const QString trimmed = text.trimmed();
    const std::optional<Note> stored = liveRecord<Note>(id);
    if (!stored)
        return gone();
    // The comparison with opened protects a newer text. If the editor opened on "a", the stored
    // note has since become "b" and the user saves "a" untouched, "b" stays. An empty text does
    // not clear or delete the note.
    if (trimmed.isEmpty() || trimmed == stored->text || (opened && trimmed == opened->trimmed()))
        return Outcome::Unchanged;
    return saveRecord(stored->copyWith({.text = trimmed}));
}

JournalController::Outcome NotesController::remove(const QString &id)
{
    return deleteRecord<Note>(id);
}

// ---- Money

MoneyController::MoneyController(const Links &links, QObject *parent) : JournalController(links, parent)
{
    load();
}

void MoneyController::load()
{
    MoneyState next;
    next.transactions = m_links.repository.transactions();
    MoneyState::sort(next.transactions);
    next.unsent = idSet(m_links.repository.unsentIds(QString::fromLatin1(storekeys::dirtyMoney)));
    m_state = std::move(next);
}

// The note may be empty here, unlike the text of a journal note. Kind, amount and date are stored
// as given, so the caller has to check them first.
JournalController::Outcome MoneyController::add(const Fields &fields)
{
    MoneyTransaction record;
    record.id = newId();
    record.kind = fields.kind;
    record.amount = fields.amount;
    record.note = js::cutToCodePoints(fields.note.trimmed(), js::kMoneyNoteLimit).trimmed();
    record.date = fields.date;
    record.writtenAt = nowToTheMillisecond();
    return saveRecord(record);
}

JournalController::Outcome MoneyController::edit(const QString &id, const MoneyTransaction::Changes &changes)
{
    const std::optional<MoneyTransaction> stored = liveRecord<MoneyTransaction>(id);
    if (!stored)
        return gone();
    MoneyTransaction::Changes applied = changes;
    // An edit must not delete: a deletion time in the changes is dropped, which leaves remove as
    // the way to do that.
    applied.deletedAt.reset();
    // An unset note stays unset, while one of blanks becomes an empty note; the two are different
    // changes.
    if (applied.note)
        applied.note = applied.note->trimmed();
    return saveRecord(stored->copyWith(applied));
}

JournalController::Outcome MoneyController::remove(const QString &id)
{
    return deleteRecord<MoneyTransaction>(id);
}

// ---- Books

BooksController::BooksController(const Links &links, QObject *parent) : JournalController(links, parent)
{
    load();
}

void BooksController::load()
{
    BooksState next;
    next.books = m_links.repository.books();
    // Sorted before it becomes the state, so readers get the books in display order.
    BooksState::sort(next.books);
    next.unsent = idSet(m_links.repository.unsentIds(QString::fromLatin1(storekeys::dirtyBooks)));
    m_state = std::move(next);
}

JournalController::Outcome BooksController::add(const Fields &fields)
{
    Book book;
    book.id = newId();
    book.title = js::cutToCodePoints(fields.title.trimmed(), js::kBookTitleLimit).trimmed();
    book.author = js::cutToCodePoints(fields.author.trimmed(), js::kAuthorLimit).trimmed();
    book.totalPages = fields.totalPages;
    // Held to the page count of the same form, so the new book starts with a pair that fits
    // together.
    book.currentPage = js::clampPage(fields.currentPage, fields.totalPages);
    book.writtenAt = nowToTheMillisecond();
    return saveRecord(book);
}

JournalController::Outcome BooksController::save(const QString &id, const Book::Changes &changes)
{
    const std::optional<Book> stored = liveRecord<Book>(id);
    if (!stored)
        return gone();
    Book changed = *stored;
    // Title and author are assigned directly, so that changing them does not touch the pages. A
    // book that came with page 320 of 300 still has 320 after a new title.
    if (changes.title)
        changed.title = changes.title->trimmed();
    if (changes.author)
        changed.author = changes.author->trimmed();
    // The page is held to the count only when one of them changed: an untouched pair from the service stays.
    if (changes.totalPages || changes.currentPage)
        changed = changed.copyWith({.totalPages = changes.totalPages, .currentPage = changes.currentPage});
    return saveRecord(changed);
}

JournalController::Outcome BooksController::setPage(const QString &id, int page)
{
    const std::optional<Book> stored = liveRecord<Book>(id);
    if (!stored)
        return gone();
    const Book changed = stored->copyWith({.currentPage = page});
    // Compared after copyWith, which holds the page to the count. At page 300 of 300, asking for
    // 350 gives 300 again, so nothing is written and no sync is requested.
    if (changed.currentPage == stored->currentPage)
        return Outcome::Unchanged;
    return saveRecord(changed);
}

JournalController::Outcome BooksController::remove(const QString &id)
{
    return deleteRecord<Book>(id);
}

} // namespace vorela

#include "moc_journal_controllers.cpp"
