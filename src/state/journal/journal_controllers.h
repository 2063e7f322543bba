#pragma once

// The three journals: notes and mistakes by day, money records in toman, and books with the page reached.
//
// Each controller owns its state (journal_state.h), loaded from the store through the planner repository and
// replaced whole after every change and after every planner sync (the sync revision). Every change is stored
// through the repository, which marks it unsent; then the state is reloaded and the planner's 2-second sync
// debounce is restarted, so the journals ride on the planner's one sync and never talk to the service.
//
// Changes to an existing record take its id and apply only the fields the user changed to the record as stored
// at that moment: a sync that arrived while the sheet was open keeps every other field, a field both changed
// takes the user's value, and a record gone or deleted meanwhile is not brought back (nothing is stored and the
// user is told). Edits never cut a text: one longer than its field's limit (from the service) is stored as the
// user left it. A failed write is reported to the user; the state
// stays and no sync is asked for. The controllers belong to the signed-in account and are made again after
// every session change.

#include "core/clock.h"
#include "state/journal/journal_state.h"

#include <QObject>

#include <functional>
#include <optional>

namespace vorela {

class LocalStore;
class PlannerController;
class PlannerRepository;
class SyncRevision;

class JournalController : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Saved,     // stored, state reloaded, sync asked for
        Unchanged, // nothing to store (the same text or page, or an empty text)
        Gone,      // the record was gone or deleted meanwhile: nothing stored, the user told
        Failed,    // the store refused: reported to the user, the state kept
    };
    Q_ENUM(Outcome)

    struct Links
    {
        PlannerRepository &repository;
        LocalStore &store;
        PlannerController &planner;
        SyncRevision &revision;
        const Clock &clock;
    };

signals:
    void stateChanged();

protected:
    // Everything linked must outlive the controller.
    JournalController(const Links &links, QObject *parent);

    // Runs `work` (a store write); on success reloads the state and asks the planner for a sync soon.
    Outcome write(const char *where, const std::function<void()> &work);
    Outcome gone();
    // The steps every journal takes with a record of its kind (Note, MoneyTransaction, Book), defined beside the
    // three controllers. The record by id as stored now, none when it is missing or deleted:
    template <typename Record> std::optional<Record> liveRecord(const QString &id) const;
    // Stores the record (marked unsent) through write():
    template <typename Record> Outcome saveRecord(const Record &record);
    // Deletes the stored record; one missing or deleted already is what was asked for (Gone, nobody told):
    template <typename Record> Outcome deleteRecord(const QString &id);
    // Reads the state from the store; may throw.
    virtual void load() = 0;
    void reload();
    QString newId() const;
    QDateTime nowToTheMillisecond() const;

    Links m_links;
};

class NotesController : public JournalController
{
    Q_OBJECT
public:
    NotesController(const Links &links, QObject *parent = nullptr);

    const NotesState &state() const { return m_state; }

    // The text is trimmed and cut to the editor's limit; an empty one stores nothing.
    Outcome add(const QString &date, NoteKind kind, const QString &text);
    // The text trimmed, not cut. The same text as stored stores nothing and asks for no sync, and so does the
    // text the editor opened with (`opened`, when given): the user changed nothing, and a sync's newer text
    // stays.
    Outcome edit(const QString &id, const QString &text, const std::optional<QString> &opened = std::nullopt);
    Outcome remove(const QString &id);

private:
    void load() override;
    NotesState m_state;
};

class MoneyController : public JournalController
{
    Q_OBJECT
public:
    struct Fields
    {
        MoneyKind kind = MoneyKind::deposit;
        qint64 amount = 0;
        QString note;
        QString date;
    };

    MoneyController(const Links &links, QObject *parent = nullptr);

    const MoneyState &state() const { return m_state; }

    // The note is trimmed and cut to its limit.
    Outcome add(const Fields &fields);
    // The given fields onto the stored record (the note trimmed, not cut); stored (and marked unsent) even when
    // none is given.
    Outcome edit(const QString &id, const MoneyTransaction::Changes &changes);
    Outcome remove(const QString &id);

private:
    void load() override;
    MoneyState m_state;
};

class BooksController : public JournalController
{
    Q_OBJECT
public:
    struct Fields
    {
        QString title;
        QString author;
        int totalPages = 0;
        int currentPage = 0;
    };

    BooksController(const Links &links, QObject *parent = nullptr);

    const BooksState &state() const { return m_state; }

    // Title and author trimmed and cut to their limits; the page held to 0..total.
    Outcome add(const Fields &fields);
    // The given fields onto the stored book (title and author trimmed, not cut); the page is held to 0..total
    // only when a page field is given. Stored (and marked unsent) even when none is given.
    Outcome save(const QString &id, const Book::Changes &changes);
    // The page held to 0..total of the stored book; the page already stored stores nothing.
    Outcome setPage(const QString &id, int page);
    Outcome remove(const QString &id);

private:
    void load() override;
    BooksState m_state;
};

} // namespace vorela
