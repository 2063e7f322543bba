#pragma once

// The one door to the planner's and the journal's records: tasks, week columns, notes, money records and books.
//
// The local store is the working copy. Every local change is stored at once and its id put into the dirty list
// of its kind; sync() sends every dirty record to the service in one POST /sync, clears the dirty marks of the
// records the service now holds, and stores what the service answers except records changed here meanwhile.
//
// The request: {"since", "spaces", "tasks", "categories", "notes", "transactions", "books"}, always these seven
// keys in this order. `since` is the stored `last_sync` while the stored `synced_spaces` is exactly
// syncSignature(), otherwise null (the service then answers everything it keeps).
// The answer: an object with the lists `tasks` and `categories` (required), `notes`, `transactions` and `books`
// (absent or null: none) and the text `serverTime`, stored as sent under `last_sync` when it is a valid ISO 8601
// date and time of at most 40 bytes, no more than a day after this machine's clock. Any other text is not kept
// (one console line): the records are merged, `last_sync` and `synced_spaces` keep their old values and the next
// sync asks again from the old `since`. A stored `last_sync` that fails the same check is not sent (`since` null).
//
// Failures of a sync and what stays done:
// - the request fails (network, time-out, error status, an answer too large): nothing is stored;
// - the answer is not an object, or its `serverTime` is missing or not a text: nothing is stored, every dirty
//   mark stays;
// - a required list is missing or not a list: the dirty marks of what the service confirmed are cleared and the
//   records merged before that point stay, but `last_sync` and `synced_spaces` keep their old values, so the
//   next sync asks again from the old `since`;
// - one element that is not an object or that its reader refuses is skipped with one console line (its id and
//   why) and the rest is merged: a single record from a newer service can never stop every later sync;
// - the local data was cleared while the request ran (sign-out): the answer is dropped before any write and
//   sync() fails with StaleSyncError.

#include "core/clock.h"
#include "core/errors.h"
#include "core/json.h"
#include "data/local/local_store.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorela {

class ApiClient;
struct Task;
struct Category;
struct Note;
struct MoneyTransaction;
struct Book;

// A sync answer that arrived after the local data it belonged to was cleared; nothing of it was stored.
class StaleSyncError : public Error
{
public:
    using Error::Error;
};

class PlannerRepository : public QObject
{
    Q_OBJECT
public:
    // The store's generation: a number that changes whenever the local data is cleared. A sync captures it when
    // it starts and drops its answer when it has changed. Without one the generation never changes.
    using Generation = std::function<quint64()>;

    PlannerRepository(ApiClient &api, LocalStore &store, Generation generation = {},
                      const Clock &clock = SystemClock::instance(), QObject *parent = nullptr);
    ~PlannerRepository() override;

    // "daily,study,notes,money,books": the spaces in declared order, then the journal kinds.
    static QString syncSignature();

    // The live records (deleted ones left out), as the store lists them.
    std::vector<Task> tasks() const;
    std::vector<Category> categories() const;
    std::vector<Note> notes() const;
    std::vector<MoneyTransaction> transactions() const;
    std::vector<Book> books() const;
    // Rises with every write of a task or a column to the store (and when it is cleared): the same value twice
    // means that tasks() and categories() list the same as before.
    quint64 plannerRecordsRevision() const;
    // One stored record, deleted or not; nothing when absent or unreadable.
    std::optional<Task> task(const QString &id) const;
    std::optional<Category> category(const QString &id) const;

    // Local changes: stored and marked dirty. Throw StoreError when the store refuses.
    void saveTask(const Task &task);
    void saveCategory(const Category &column);
    void saveNote(const Note &note);
    void saveTransaction(const MoneyTransaction &record);
    void saveBook(const Book &book);
    // Soft deletion: a copy with `deletedAt` = now (local time), stored and marked dirty.
    void deleteTask(const Task &task);
    void deleteNote(const Note &note);
    void deleteTransaction(const MoneyTransaction &record);
    void deleteBook(const Book &book);

    // Stores a task that came from the service, unmarked; does nothing (answers false) while its id is dirty.
    bool applyFromServer(const Task &task);

    // The dirty list of a `meta` key (storekeys::dirtyTasks ...), in insertion order.
    QStringList unsentIds(const QString &dirtyKey) const;
    QStringList unsentNoteIds() const;
    bool hasUnsentChanges() const;

    // Every unsent record as stored, under the keys of the sync request ("tasks", "categories", "notes",
    // "transactions", "books"), each a list in dirty-list order; ids whose record is gone are left out.
    Json unsentRecords() const;

    // One exchange with the service (see the top of this file). A call made while a sync of the same store
    // generation is under way completes at once and sends nothing; after the store was cleared a new sync starts
    // even while the old one's answer is still awaited.
    QFuture<void> sync();
    bool isSyncing() const;

    // For signing out: waits for a sync that is under way, then syncs once more when anything is still unsent,
    // bounded by the API client's time-outs. Never fails; afterwards hasUnsentChanges() and unsentRecords()
    // tell what could not be sent.
    QFuture<void> sendUnsent();

    // The merge half of a sync: clears nothing, stores every answer record whose id is not dirty, then the
    // answer's serverTime and the signature. Throws as sync() fails. Public for the benchmark.
    void mergeAnswer(Json answer);

private:
    struct Run;
    struct UnsentSend;
    void sendUnsentStep(const std::shared_ptr<UnsentSend> &state);
    void requireCurrent(const Run &run) const;
    void clearConfirmed(const Run &run);
    void merge(Json &answer, const Run *run);
    // Throws FormatError unless the answer is an object with a text serverTime; checked before any of it applies.
    static void requireShape(const Json &answer);

    ApiClient &m_api;
    LocalStore &m_store;
    Generation m_generation;
    const Clock &m_clock;
    std::shared_ptr<Run> m_running; // the sync under way, if any
    QFuture<void> m_runningFuture;
};

} // namespace vorela
