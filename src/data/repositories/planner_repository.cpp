#include "data/repositories/planner_repository.h"

#include "data/api/api_client.h"
#include "data/models/book.h"
#include "data/models/category.h"
#include "data/models/money_transaction.h"
#include "data/models/note.h"
#include "data/models/space.h"
#include "data/models/task.h"
#include "data/repositories/record_forms.h"

#include <QDebug>
#include <QPromise>
#include <QSet>

#include <array>

namespace vorela {

namespace {

// The longest serverTime text kept: an ISO 8601 time with fractions and an offset is well under it.
constexpr qsizetype kMaxServerTime = 40;

// Why a serverTime text may not be kept as `last_sync` (and sent back as `since`), or empty when it may: it is
// a valid ISO 8601 date and time of bounded length, at most a day ahead of `now`. A later one would make every
// later sync ask only for what changed after it, and nothing would ever arrive again.
QString serverTimeProblem(const std::string &text, const QDateTime &now)
{
    if (text.empty())
        return QStringLiteral("it is empty");
    if (qsizetype(text.size()) > kMaxServerTime)
        return QStringLiteral("it is %1 bytes long").arg(text.size());
    const QDateTime at = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
    if (!at.isValid() || text.find('T') == std::string::npos)
        return QStringLiteral("it is not a date and time");
    if (at > now.addDays(1))
        return QStringLiteral("it is more than a day after this machine's clock");
    return {};
}

// A record read by its reader and written back by its writer: the form that is sent, stored and compared.
struct Normalised
{
    QString id;
    Json map;
};
using Normaliser = std::optional<Normalised> (*)(const Json &raw, QString *why);
using FormTest = bool (*)(const Json &map);

template<class Record>
std::optional<Normalised> normalise(const Json &raw, QString *why)
{
    try {
        Record record = Record::fromJson(raw);
        Json map = record.toJson();
        return Normalised{std::move(record.id), std::move(map)};
    } catch (const Error &e) {
        *why = e.message();
    } catch (const std::exception &e) {
        *why = QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

struct RecordKind
{
    RecordBox box;
    const char *dirtyKey;
    const char *wireKey; // in the request and the answer
    bool required;       // in the answer
    Normaliser normalise;
    FormTest writerForm; // whether an answer's map is stored as it came (data/repositories/record_forms.h)
};

// The order in which kinds are collected, confirmed and merged.
const std::array<RecordKind, 5> kRecordKinds{{
    {RecordBox::Tasks, storekeys::dirtyTasks, "tasks", true, &normalise<Task>, &recordforms::task},
    {RecordBox::Categories, storekeys::dirtyCategories, "categories", true, &normalise<Category>,
     &recordforms::category},
    {RecordBox::Notes, storekeys::dirtyNotes, "notes", false, &normalise<Note>, &recordforms::note},
    {RecordBox::Money, storekeys::dirtyMoney, "transactions", false, &normalise<MoneyTransaction>,
     &recordforms::transaction},
    {RecordBox::Books, storekeys::dirtyBooks, "books", false, &normalise<Book>, &recordforms::book},
}};

QString key(const char *name) { return QString::fromLatin1(name); }

// The dirty list of `dirtyKey` in insertion order, each id once (non-text entries ignored). Linear, so a store
// whose every record is dirty (after `meta` had to start empty) still syncs quickly.
QStringList orderedIds(const LocalStore &store, const char *dirtyKey)
{
    QStringList ids;
    const Json *list = store.meta().find(key(dirtyKey));
    if (!list && store.meta().unreadable(key(dirtyKey)))
        return store.dirtyIds(key(dirtyKey)); // every id of the box: nothing unsent is left behind
    if (!list || !list->is_array())
        return ids;
    QSet<QString> seen;
    seen.reserve(qsizetype(list->size()));
    for (const Json &id : *list) {
        if (!id.is_string())
            continue;
        QString text = QString::fromStdString(id.get_ref<const std::string &>());
        if (!seen.contains(text)) {
            seen.insert(text);
            ids.append(std::move(text));
        }
    }
    return ids;
}

QSet<QString> idSet(const LocalStore &store, const char *dirtyKey)
{
    const QStringList ids = orderedIds(store, dirtyKey);
    return QSet<QString>(ids.begin(), ids.end());
}

// Stores the dirty list without `removed` (one write).
void writeWithout(LocalStore &store, const char *dirtyKey, const QSet<QString> &removed)
{
    Json list = Json::array();
    for (const QString &id : orderedIds(store, dirtyKey)) {
        if (!removed.contains(id))
            list.push_back(id.toStdString());
    }
    store.set(key(dirtyKey), list);
}

// A console line, not a dump: an id of any length is named by its start.
QString idName(const QString &id)
{
    return id.size() > 80 ? id.left(80) + QStringLiteral("… (%1 characters)").arg(id.size()) : id;
}

QString elementName(const Json &element, size_t index)
{
    if (element.is_object()) {
        const auto id = element.find("id");
        if (id != element.end() && id->is_string())
            return idName(QString::fromStdString(id->get_ref<const std::string &>()));
    }
    return QStringLiteral("#%1").arg(index);
}

Json spacesList()
{
    Json spaces = Json::array();
    for (Space space : kAllSpaces)
        spaces.push_back(spaceName(space).toStdString());
    return spaces;
}

// Soft deletion of any kind: a copy with `deletedAt` = now, saved by the kind's own save and marked dirty. The copy
// keeps every other field exactly as given (copyWith of a book would also clamp its page).
template<class Record>
void saveDeleted(LocalStore &store, void (LocalStore::*save)(const Record &, bool), const Record &record,
                 const Clock &clock)
{
    Record copy = record;
    copy.deletedAt = clock.now();
    (store.*save)(copy, true);
}

} // namespace

struct PlannerRepository::Run
{
    struct Sent
    {
        QString id;
        std::string text; // compact JSON of the map that was sent
    };
    quint64 generation = 0;
    std::array<std::vector<Sent>, kRecordKinds.size()> sent;
};

PlannerRepository::PlannerRepository(ApiClient &api, LocalStore &store, Generation generation, const Clock &clock,
                                     QObject *parent)
    : QObject(parent), m_api(api), m_store(store),
      m_generation(generation ? std::move(generation) : Generation([] { return quint64(0); })), m_clock(clock)
{
}

PlannerRepository::~PlannerRepository() = default;

QString PlannerRepository::syncSignature()
{
    QStringList parts;
    for (Space space : kAllSpaces)
        parts << spaceName(space);
    parts << QStringLiteral("notes") << QStringLiteral("money") << QStringLiteral("books");
    return parts.join(QLatin1Char(','));
}

std::vector<Task> PlannerRepository::tasks() const { return m_store.allTasks(); }
std::vector<Category> PlannerRepository::categories() const { return m_store.allCategories(); }
std::vector<Note> PlannerRepository::notes() const { return m_store.allNotes(); }
std::vector<MoneyTransaction> PlannerRepository::transactions() const { return m_store.allTransactions(); }
std::vector<Book> PlannerRepository::books() const { return m_store.allBooks(); }
std::optional<Task> PlannerRepository::task(const QString &id) const { return m_store.task(id); }
quint64 PlannerRepository::plannerRecordsRevision() const
{
    return m_store.boxFor(RecordBox::Tasks).changeCount() + m_store.boxFor(RecordBox::Categories).changeCount();
}
std::optional<Category> PlannerRepository::category(const QString &id) const { return m_store.category(id); }

void PlannerRepository::saveTask(const Task &task) { m_store.saveTask(task, true); }
void PlannerRepository::saveCategory(const Category &column) { m_store.saveCategory(column, true); }
void PlannerRepository::saveNote(const Note &note) { m_store.saveNote(note, true); }
void PlannerRepository::saveTransaction(const MoneyTransaction &record) { m_store.saveTransaction(record, true); }
void PlannerRepository::saveBook(const Book &book) { m_store.saveBook(book, true); }

void PlannerRepository::deleteTask(const Task &task) { saveDeleted(m_store, &LocalStore::saveTask, task, m_clock); }
void PlannerRepository::deleteNote(const Note &note) { saveDeleted(m_store, &LocalStore::saveNote, note, m_clock); }
void PlannerRepository::deleteTransaction(const MoneyTransaction &record)
{
    saveDeleted(m_store, &LocalStore::saveTransaction, record, m_clock);
}
void PlannerRepository::deleteBook(const Book &book) { saveDeleted(m_store, &LocalStore::saveBook, book, m_clock); }

bool PlannerRepository::applyFromServer(const Task &task)
{
    if (idSet(m_store, storekeys::dirtyTasks).contains(task.id))
        return false;
    m_store.saveTask(task, false);
    return true;
}

QStringList PlannerRepository::unsentIds(const QString &dirtyKey) const
{
    return orderedIds(m_store, dirtyKey.toLatin1().constData());
}

QStringList PlannerRepository::unsentNoteIds() const { return orderedIds(m_store, storekeys::dirtyNotes); }

bool PlannerRepository::hasUnsentChanges() const
{
    for (const RecordKind &kind : kRecordKinds) {
        const Json *list = m_store.meta().find(key(kind.dirtyKey));
        if (!list && m_store.meta().unreadable(key(kind.dirtyKey)) && m_store.boxFor(kind.box).size() > 0)
            return true;
        if (list && list->is_array()) {
            for (const Json &id : *list) {
                if (id.is_string())
                    return true;
            }
        }
    }
    return false;
}

Json PlannerRepository::unsentRecords() const
{
    Json out = Json::object();
    for (const RecordKind &kind : kRecordKinds) {
        Json list = Json::array();
        for (const QString &id : orderedIds(m_store, kind.dirtyKey)) {
            if (const Json *map = m_store.record(kind.box, id))
                list.push_back(*map);
        }
        out[kind.wireKey] = std::move(list);
    }
    return out;
}

bool PlannerRepository::isSyncing() const { return m_running && m_running->generation == m_generation(); }

void PlannerRepository::requireCurrent(const Run &run) const
{
    if (m_generation() != run.generation)
        throw StaleSyncError(QStringLiteral("The local data was cleared while the sync was under way."));
}

QFuture<void> PlannerRepository::sync()
{
    const quint64 generation = m_generation();
    if (m_running && m_running->generation == generation)
        return QtFuture::makeReadyFuture(); // single flight: the caller goes on as if it had synced

    auto run = std::make_shared<Run>();
    run->generation = generation;
    Json body = Json::object();
    try {
        const Json *syncedSpaces = m_store.meta().find(key(storekeys::syncedSpaces));
        const Json *lastSync = m_store.meta().find(key(storekeys::lastSync));
        const bool sameSignature = syncedSpaces && syncedSpaces->is_string()
            && syncedSpaces->get_ref<const std::string &>() == syncSignature().toStdString();
        // A `last_sync` that would not be kept today (stored before it was checked) is not sent: a full sync.
        const bool sinceUsable = lastSync && lastSync->is_string()
            && serverTimeProblem(lastSync->get_ref<const std::string &>(), m_clock.now()).isEmpty();
        body["since"] = sameSignature && sinceUsable ? *lastSync : Json(nullptr);
        body["spaces"] = spacesList();

        for (size_t k = 0; k < kRecordKinds.size(); ++k) {
            const RecordKind &kind = kRecordKinds[k];
            Json list = Json::array();
            QSet<QString> dropped;
            for (const QString &id : orderedIds(m_store, kind.dirtyKey)) {
                const Json *stored = m_store.record(kind.box, id);
                if (!stored && m_store.recordUnreadable(kind.box, id)) {
                    // Damaged in the file by another program: not sent as anything (a later save marks it again),
                    // and nothing is written over it.
                    qWarning().noquote() << "PlannerRepository: not sending unreadable" << kind.wireKey << "record"
                                         << id << "- its stored copy no longer reads back";
                }
                if (!stored) { // gone: nothing to send, and it would keep the retry armed for ever
                    dropped.insert(id);
                    continue;
                }
                QString why;
                auto record = kind.normalise(*stored, &why);
                if (!record) {
                    qWarning().noquote() << "PlannerRepository: not sending unreadable" << kind.wireKey << "record"
                                         << id << "-" << why;
                    dropped.insert(id);
                    continue;
                }
                run->sent[k].push_back({id, record->map.dump()});
                list.push_back(std::move(record->map));
            }
            if (!dropped.isEmpty())
                writeWithout(m_store, kind.dirtyKey, dropped);
            body[kind.wireKey] = std::move(list);
        }
    } catch (...) {
        return QtFuture::makeExceptionalFuture(std::current_exception());
    }

    m_running = run;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_runningFuture = promise->future();
    auto finish = [this, run, promise](std::exception_ptr failure) {
        if (m_running == run)
            m_running.reset();
        if (failure)
            promise->setException(failure);
        promise->finish();
    };
    m_api.post(QStringLiteral("/sync"), body)
        .then(this,
              [this, run, finish](QFuture<Json> answered) {
                  try {
                      // Read in place, not copied: a sync answer may hold several MB of records. (Qt 6.4's
                      // takeResult() resets a future whose promise is still alive, so it is not used.)
                      answered.waitForFinished(); // rethrows the call's failure
                      if (answered.resultCount() == 0)
                          throw Error(QStringLiteral("The sync request was cancelled."));
                      // The future is this run's alone and nothing reads it after the merge, which moves its
                      // records into the store instead of copying them.
                      Json &answer = const_cast<Json &>(*answered.constBegin());
                      requireCurrent(*run);
                      requireShape(answer);
                      clearConfirmed(*run);
                      merge(answer, run.get());
                      finish({});
                  } catch (const StaleSyncError &) {
                      qInfo().noquote() << "PlannerRepository: dropped a sync answer that came after the local data"
                                           " was cleared";
                      finish(std::current_exception());
                  } catch (...) {
                      finish(std::current_exception());
                  }
              })
        .onCanceled(this, [finish] {
            finish(std::make_exception_ptr(Error(QStringLiteral("The sync request was cancelled."))));
        });
    return m_runningFuture;
}

// Step 5: a sent record whose stored copy, read again now and written by the same writer, is exactly what was
// sent is held by the service; anything changed meanwhile (or gone) stays dirty for the next sync.
void PlannerRepository::clearConfirmed(const Run &run)
{
    for (size_t k = 0; k < kRecordKinds.size(); ++k) {
        const RecordKind &kind = kRecordKinds[k];
        QSet<QString> confirmed;
        for (const Run::Sent &sent : run.sent[k]) {
            const Json *stored = m_store.record(kind.box, sent.id);
            if (!stored)
                continue;
            QString why;
            const auto now = kind.normalise(*stored, &why);
            if (now && now->map.dump() == sent.text)
                confirmed.insert(sent.id);
        }
        if (confirmed.isEmpty())
            continue;
        requireCurrent(run);
        writeWithout(m_store, kind.dirtyKey, confirmed);
    }
}

void PlannerRepository::mergeAnswer(Json answer)
{
    requireShape(answer);
    merge(answer, nullptr);
}

// What can be told of an answer before anything of it is applied: an object whose serverTime is a text.
void PlannerRepository::requireShape(const Json &answer)
{
    if (!answer.is_object())
        throw FormatError(QStringLiteral("The sync answer is not an object."));
    const auto serverTime = answer.find("serverTime");
    if (serverTime == answer.end() || !serverTime->is_string())
        throw FormatError(QStringLiteral("The sync answer's serverTime is missing or not a text."));
}

// Steps 6 and 7. The whole merge runs without returning to the event loop, so no local save can come between
// reading a kind's dirty list and the last write of that kind: the dirty test made from it holds at the moment of
// every write. Records are moved out of `answer` into the store.
void PlannerRepository::merge(Json &answer, const Run *run)
{
    for (const RecordKind &kind : kRecordKinds) {
        const auto list = answer.find(kind.wireKey);
        if (list == answer.end() || list->is_null()) {
            if (kind.required)
                throw FormatError(QStringLiteral("The sync answer has no %1 list.").arg(key(kind.wireKey)));
            continue;
        }
        if (!list->is_array())
            throw FormatError(QStringLiteral("The sync answer's %1 is not a list.").arg(key(kind.wireKey)));
        const QSet<QString> dirty = idSet(m_store, kind.dirtyKey);
        // The kind's records go to the store in one write; the store leaves out those it holds unchanged.
        std::vector<Box::KeyValue> batch;
        batch.reserve(list->size());
        size_t index = 0;
        for (Json &element : *list) {
            const size_t at = index++;
            // The service sends the writer's form: such a map is what the reader and the writer would make of it,
            // so it is stored as it came, without either.
            if (kind.writerForm(element)) {
                QString id = QString::fromStdString(element.begin()->get_ref<const std::string &>()); // "id" first
                if (!dirty.contains(id)) // unsent local edits win
                    batch.push_back({std::move(id), std::move(element)});
                continue;
            }
            QString why;
            auto record = kind.normalise(element, &why);
            if (!record) {
                qWarning().noquote() << "PlannerRepository: skipping" << kind.wireKey << "record"
                                     << elementName(element, at) << "from the service -" << why;
            } else if (!dirty.contains(record->id)) { // unsent local edits win
                batch.push_back({std::move(record->id), std::move(record->map)});
            }
        }
        if (batch.empty())
            continue;
        if (run)
            requireCurrent(*run);
        // The store refuses before it writes (an id over 255 bytes, say): that record is skipped like one the
        // reader refuses, so that one bad record cannot hold every later sync back. Any other store failure
        // ends the merge, with nothing of this kind written.
        m_store.saveRecords(kind.box, batch, [&](size_t i, const StoreError &e) {
            qWarning().noquote() << "PlannerRepository: skipping" << kind.wireKey << "record" << idName(batch[i].key)
                                 << "from the service -" << e.message();
        });
    }
    const auto serverTime = answer.find("serverTime");
    if (serverTime == answer.end() || !serverTime->is_string())
        throw FormatError(QStringLiteral("The sync answer's serverTime is missing or not a text."));
    if (run)
        requireCurrent(*run);
    const QString problem = serverTimeProblem(serverTime->get_ref<const std::string &>(), m_clock.now());
    if (!problem.isEmpty()) {
        // The records are kept; the next sync asks again from the last time that was kept, under the spaces that
        // time was for.
        qInfo().noquote() << "PlannerRepository: the sync answer's serverTime is not kept -" << problem;
        return;
    }
    m_store.set(key(storekeys::lastSync), *serverTime);
    if (run)
        requireCurrent(*run);
    m_store.set(key(storekeys::syncedSpaces), syncSignature().toStdString());
}

struct PlannerRepository::UnsentSend
{
    QPromise<void> promise;
    bool sent = false;
};

QFuture<void> PlannerRepository::sendUnsent()
{
    auto state = std::make_shared<UnsentSend>();
    state->promise.start();
    QFuture<void> done = state->promise.future();
    sendUnsentStep(state);
    return done;
}

// Waits for the sync under way, or sends once, or ends.
void PlannerRepository::sendUnsentStep(const std::shared_ptr<UnsentSend> &state)
{
    auto again = [this, state] { sendUnsentStep(state); };
    if (isSyncing()) {
        m_runningFuture.then(this, [again](QFuture<void>) { again(); }).onCanceled(this, again);
        return;
    }
    if (state->sent || !hasUnsentChanges()) {
        state->promise.finish();
        return;
    }
    state->sent = true;
    sync()
        .then(this,
              [again](QFuture<void> synced) {
                  try {
                      synced.waitForFinished();
                  } catch (const Error &e) {
                      qInfo().noquote() << "PlannerRepository: the last sync failed -" << e.message();
                  } catch (const std::exception &e) {
                      qInfo().noquote() << "PlannerRepository: the last sync failed -" << e.what();
                  }
                  again();
              })
        .onCanceled(this, again);
}

} // namespace vorela

#include "moc_planner_repository.cpp"
