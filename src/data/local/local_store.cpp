/*
 * Stores the program's records and settings in six boxes and converts records between typed models
 * and JSON maps. init() has to succeed first, because boxFor() and meta(), through which the other
 * calls reach their boxes, throw until then; flush() alone does nothing on a closed store. A typed
 * save turns the model into a map and passes it to saveRecord(), which writes the record and then,
 * if asked, adds its id to a dirty list held in `meta`. Typed reads come back through
 * readRecord(), which logs and skips a map its model refuses. The dirty lists are rewritten whole
 * at each change, and dirtyIds() is the one place that interprets them.
 */
#include "data/local/local_store.h"

#include "data/models/book.h"
#include "data/models/category.h"
#include "data/models/money_transaction.h"
#include "data/models/note.h"
#include "data/models/task.h"

#include <QDebug>
#include <algorithm>

#include <QDir>
#include <QSet>
#include <QStandardPaths>

namespace vorela {

namespace {
[[noreturn]] void usage(const QString &why)
{
    throw StoreError(StoreError::Kind::Usage, why);
}
// Gives nullopt both for a missing map and for one that fromJson() refuses, so callers can't tell
// the two apart. Only Error is caught; other exceptions pass through. `box` and `id` serve the
// console line alone.
template<typename Record>
std::optional<Record> readRecord(const QString &box, const QString &id, const Json *map)
{
    if (!map)
        return std::nullopt;
    try {
        return Record::fromJson(*map);
    } catch (const Error &e) {
        qWarning().noquote() << "LocalStore: skipping unreadable record" << id << "in" << box << "-" << e.message();
        return std::nullopt;
    }
}

// Filters while visiting, so the result keeps the ascending id order of forEachRecord().
template<typename Record>
std::vector<Record> liveRecords(const LocalStore &store, RecordBox box)
{
    std::vector<Record> out;
    out.reserve(size_t(store.boxFor(box).size())); // deleted ones included: at most a little more than needed
    const QString name = store.boxFor(box).name();
    store.forEachRecord(box, [&](const QString &id, const Json &map) {
        if (auto record = readRecord<Record>(name, id, &map); record && !record->isDeleted())
            out.push_back(std::move(*record));
    });
    return out;
}

} // namespace

// Only records the path; no box is opened before init().
LocalStore::LocalStore(QString folder) : m_folder(QDir::cleanPath(std::move(folder))) {}

LocalStore::~LocalStore() = default;

QString LocalStore::defaultFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The size test keeps a lone "/" from being cut down to an empty path.
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

void LocalStore::init()
{
    if (m_initCalled)
        usage(QStringLiteral("The local store was already opened."));
    // Set before any box is opened, so after a failed init() a second call on the same object is
    // refused as well. Another attempt needs a new LocalStore.
    m_initCalled = true;
    // Boxes are gathered here and moved into the members only once all six are open. A failure
    // halfway therefore leaves the members empty and isOpen() false.
    std::array<std::unique_ptr<Box>, 6> opened;
    for (size_t i = 0; i < boxNames.size(); ++i) {
        try {
            opened[i] = Box::open(m_folder, QString::fromLatin1(boxNames[i]));
        } catch (...) {
            m_failedBox = QString::fromLatin1(boxNames[i]);
            throw; // the boxes already opened close (and unlock) as `opened` goes away
        }
    }
    // The first five names in boxNames stand in the order of the RecordBox enumerators, and index
    // 5 is `meta`. Changing one order without the other would send records to the wrong box.
    for (size_t i = 0; i < m_records.size(); ++i)
        m_records[i] = std::move(opened[i]);
    m_meta = std::move(opened[5]);
    // `meta` holds values of megabytes rewritten often (the play queue, the music caches): copying them in a
    // compaction would hold the interface thread, so its compactions copy on a worker.
    m_meta->setCompactInBackground(true);
}

// Testing `m_meta` is enough for all six boxes, since init() fills it last.
void LocalStore::requireOpen() const
{
    if (!m_meta)
        usage(QStringLiteral("The local store is not open."));
}

Box &LocalStore::boxFor(RecordBox box) const
{
    requireOpen();
    return *m_records[size_t(box)];
}

Box &LocalStore::meta() const
{
    requireOpen();
    return *m_meta;
}

// Returns a copy, and null for an absent key as well as for a stored null.
Json LocalStore::get(const QString &key) const
{
    const Json *value = meta().find(key);
    return value ? *value : Json();
}

std::function<Json()> LocalStore::getLater(const QString &key) const
{
    return meta().findLater(key);
}

// A stored null counts as absent here and in the two reads below, so only a value of a different
// kind is an error.
std::optional<QString> LocalStore::getString(const QString &key) const
{
    const Json *value = meta().find(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        usage(QStringLiteral("The stored value of %1 is not a text.").arg(key));
    return QString::fromStdString(value->get<std::string>());
}

std::optional<bool> LocalStore::getBool(const QString &key) const
{
    const Json *value = meta().find(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_boolean())
        usage(QStringLiteral("The stored value of %1 is not a boolean.").arg(key));
    return value->get<bool>();
}

std::optional<qint64> LocalStore::getInt(const QString &key) const
{
    const Json *value = meta().find(key);
    if (!value || value->is_null())
        return std::nullopt;
    // Tests the stored kind and not the amount: 3 is accepted, 3.0 is refused.
    if (!value->is_number_integer())
        usage(QStringLiteral("The stored value of %1 is not an integer.").arg(key));
    return value->get<qint64>();
}

void LocalStore::set(const QString &key, const Json &value)
{
    if (value.is_null())
        meta().remove({key});
    else
        meta().put(key, value);
}

// The frame is built from the key as well as the value, so it has to come from encodeMeta() called
// with this same key and value.
void LocalStore::setEncoded(const QString &key, Json value, const QByteArray &frame)
{
    meta().putEncoded(key, std::move(value), frame);
}

void LocalStore::setFrame(const QString &key, const QByteArray &frame)
{
    meta().putFrame(key, frame);
}

QByteArray LocalStore::encodeMeta(const QString &key, const Json &value)
{
    return boxformat::encodeFrame(key, &value);
}

// The switch has no default, so a compiler can warn when a new enumerator is left out here.
// dirtyIds() also uses this mapping in reverse, to find the box that belongs to a key, so each box
// needs a key of its own.
const char *LocalStore::dirtyKey(RecordBox box)
{
    switch (box) {
    case RecordBox::Tasks:
        return storekeys::dirtyTasks;
    case RecordBox::Categories:
        return storekeys::dirtyCategories;
    case RecordBox::Notes:
        return storekeys::dirtyNotes;
    case RecordBox::Money:
        return storekeys::dirtyMoney;
    case RecordBox::Books:
        return storekeys::dirtyBooks;
    }
    return storekeys::dirtyTasks;
}

// The record goes first: a put that throws leaves the function before the marking, so the dirty
// list doesn't gain an id for a change that was never stored.
void LocalStore::saveRecord(RecordBox box, const QString &id, const Json &map, bool markDirtyFlag)
{
    boxFor(box).put(id, map);
    if (markDirtyFlag)
        markDirty(QString::fromLatin1(dirtyKey(box)), id);
}

// No dirty list is touched, so these records don't count as local changes. An id that was already
// marked stays marked.
size_t LocalStore::saveRecords(RecordBox box, std::vector<Box::KeyValue> &records,
                               const std::function<void(size_t, const StoreError &)> &refused)
{
    return boxFor(box).putAll(records, refused);
}

const Json *LocalStore::record(RecordBox box, const QString &id) const
{
    return boxFor(box).find(id);
}

bool LocalStore::recordUnreadable(RecordBox box, const QString &id) const
{
    return boxFor(box).unreadable(id);
}

void LocalStore::saveTask(const Task &t, bool dirty) { saveRecord(RecordBox::Tasks, t.id, t.toJson(), dirty); }
void LocalStore::saveCategory(const Category &c, bool dirty) { saveRecord(RecordBox::Categories, c.id, c.toJson(), dirty); }
void LocalStore::saveNote(const Note &n, bool dirty) { saveRecord(RecordBox::Notes, n.id, n.toJson(), dirty); }
void LocalStore::saveTransaction(const MoneyTransaction &m, bool dirty)
{
    saveRecord(RecordBox::Money, m.id, m.toJson(), dirty);
}
void LocalStore::saveBook(const Book &b, bool dirty) { saveRecord(RecordBox::Books, b.id, b.toJson(), dirty); }

// Unlike the lists below, the single reads don't filter on isDeleted(), so a deleted record is
// still returned with its flag. The box name passed along is used only in the console line.
std::optional<Task> LocalStore::task(const QString &id) const
{
    return readRecord<Task>(QStringLiteral("tasks"), id, record(RecordBox::Tasks, id));
}
std::optional<Category> LocalStore::category(const QString &id) const
{
    return readRecord<Category>(QStringLiteral("categories"), id, record(RecordBox::Categories, id));
}
std::optional<Note> LocalStore::note(const QString &id) const
{
    return readRecord<Note>(QStringLiteral("notes"), id, record(RecordBox::Notes, id));
}
std::optional<MoneyTransaction> LocalStore::transaction(const QString &id) const
{
    return readRecord<MoneyTransaction>(QStringLiteral("money"), id, record(RecordBox::Money, id));
}
std::optional<Book> LocalStore::book(const QString &id) const
{
    return readRecord<Book>(QStringLiteral("books"), id, record(RecordBox::Books, id));
}

std::vector<Task> LocalStore::allTasks() const { return liveRecords<Task>(*this, RecordBox::Tasks); }
std::vector<Note> LocalStore::allNotes() const { return liveRecords<Note>(*this, RecordBox::Notes); }
std::vector<MoneyTransaction> LocalStore::allTransactions() const
{
    return liveRecords<MoneyTransaction>(*this, RecordBox::Money);
}
std::vector<Book> LocalStore::allBooks() const { return liveRecords<Book>(*this, RecordBox::Books); }
std::vector<Category> LocalStore::allCategories() const
{
    auto columns = liveRecords<Category>(*this, RecordBox::Categories); // ascending id already
    // The sort must be stable to keep the id order among equal sortOrder values: a, b, c with 2,
    // 1, 1 come out as b, c, a.
    std::stable_sort(columns.begin(), columns.end(),
                     [](const Category &a, const Category &b) { return a.sortOrder < b.sortOrder; });
    return columns;
}

namespace {
Json textList(const QStringList &ids)
{
    // Starts as an array so that an empty id list is stored as [] and not as null.
    Json list = Json::array();
    for (const QString &each : ids)
        list.push_back(each.toStdString());
    return list;
}
} // namespace

// Gives each id once, in the order of its first appearance. An absent list, or a value that is not
// an array, gives no ids, and entries that are not strings are passed over.
QStringList LocalStore::dirtyIds(const QString &key) const
{
    QStringList ids;
    const Json *list = meta().find(key);
    // find() gives null for an absent key and for an unreadable one, so unreadable() has to
    // separate them: absent means nothing is waiting, unreadable means the waiting ids are
    // unknown.
    if (!list && meta().unreadable(key)) {
        for (RecordBox box : {RecordBox::Tasks, RecordBox::Categories, RecordBox::Notes, RecordBox::Money,
                              RecordBox::Books}) {
            // A key that belongs to no record box matches nothing here and ends with an empty
            // list.
            if (key == QLatin1String(dirtyKey(box))) {
                ids = boxFor(box).keys();
                qWarning().noquote() << "LocalStore: the dirty list" << key << "is unreadable; every record of"
                                     << boxFor(box).name() << "counts as changed";
            }
        }
        return ids;
    }
    if (!list || !list->is_array())
        return ids;
    // The set answers the repeat check quickly while the list keeps the order; searching the list
    // itself would grow slow with many ids.
    QSet<QString> seen;
    seen.reserve(qsizetype(list->size()));
    for (const auto &id : *list) {
        if (!id.is_string())
            continue;
        const QString text = QString::fromStdString(id.get<std::string>());
        if (!seen.contains(text)) {
            seen.insert(text);
            ids.append(text);
        }
    }
    return ids;
}

void LocalStore::markDirty(const QString &key, const QString &id)
{
    QStringList ids = dirtyIds(key);
    // With an unreadable list, dirtyIds() answers from the box's keys and may already include this
    // id. The write must still happen then, because it is what puts a readable list back. The id
    // may be stored twice as a result, and dirtyIds() drops the repeat on the next read.
    if (ids.contains(id) && !meta().unreadable(key))
        return; // already marked, in its first place
    ids.append(id);
    meta().put(key, textList(ids));
}

// Ids that are not in the list are ignored, and the rest keep their order. With b and x cleared,
// a, b, c becomes a, c. When nothing remains, an empty list is stored and the key stays.
void LocalStore::clearDirty(const QString &key, const QStringList &ids)
{
    const QSet<QString> cleared(ids.cbegin(), ids.cend());
    QStringList kept = dirtyIds(key);
    kept.removeIf([&](const QString &id) { return cleared.contains(id); });
    meta().put(key, textList(kept));
}

// Ids already marked keep their places at the front, and the missing ones follow in the order of
// keys(). Deleted records are included, since the ids come from the box and not from the typed
// lists.
void LocalStore::markEverythingDirty()
{
    for (RecordBox box : {RecordBox::Tasks, RecordBox::Categories, RecordBox::Notes, RecordBox::Money, RecordBox::Books}) {
        const QString key = QString::fromLatin1(dirtyKey(box));
        QStringList ids = dirtyIds(key);
        QSet<QString> seen(ids.cbegin(), ids.cend());
        for (const QString &id : boxFor(box).keys())
            if (!seen.contains(id)) {
                seen.insert(id);
                ids.append(id);
            }
        meta().put(key, textList(ids));
    }
}

void LocalStore::clearAll()
{
    // Taken as a copy before anything is cleared, since `meta` is emptied too. On a store that is
    // not open this line throws, before the generation changes.
    const Json theme = get(QString::fromLatin1(storekeys::themeChoice));
    ++m_generation; // even when a box below fails: what was in flight belongs to the old data
    for (auto &box : m_records) {
        requireOpen();
        box->clear();
    }
    // Emptied after the record boxes, so the dirty lists and settings are still there if clearing
    // one of those throws.
    meta().clear();
    if (!theme.is_null())
        meta().put(QString::fromLatin1(storekeys::themeChoice), theme);
}

// Without an open store there is nothing to write, so the call returns instead of throwing, and
// may be made even after a failed init().
void LocalStore::flush()
{
    if (!m_meta)
        return;
    for (auto &box : m_records)
        box->flush();
    m_meta->flush();
}

} // namespace vorela
