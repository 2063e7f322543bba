#pragma once

// The program's only local database: six boxes, five holding records under their ids and `meta` holding
// settings and bookkeeping under fixed keys. Each record box has a dirty list in `meta` naming the records
// changed here and not yet confirmed by the service.

#include "data/local/box.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorela {

struct Task;
struct Category;
struct Note;
struct MoneyTransaction;
struct Book;

enum class RecordBox { Tasks, Categories, Notes, Money, Books };

namespace storekeys {
inline constexpr const char *themeChoice = "theme_choice";
inline constexpr const char *activeSpace = "active_space";
inline constexpr const char *welcomeDone = "welcome_done";
inline constexpr const char *profile = "profile";
// The id of the account whose data the store holds (the profile id of its sign-in).
inline constexpr const char *storeAccount = "store_account";
inline constexpr const char *remoteConfig = "remote_config";
inline constexpr const char *catalog = "catalog";
inline constexpr const char *catalogEtag = "catalog_etag";
inline constexpr const char *backgroundId = "background_id";
inline constexpr const char *backgroundPath = "background_path";
inline constexpr const char *backgroundUrl = "background_url";
inline constexpr const char *soundId = "sound_id";
inline constexpr const char *soundPath = "sound_path";
inline constexpr const char *soundTitle = "sound_title";
inline constexpr const char *dirtyTasks = "dirty_tasks";
inline constexpr const char *dirtyCategories = "dirty_categories";
inline constexpr const char *dirtyNotes = "dirty_notes";
inline constexpr const char *dirtyMoney = "dirty_money";
inline constexpr const char *dirtyBooks = "dirty_books";
inline constexpr const char *lastSync = "last_sync";
inline constexpr const char *syncedSpaces = "synced_spaces";
inline constexpr const char *scheduledAlarmIds = "scheduled_alarm_ids";
inline constexpr const char *scheduledNotificationIds = "scheduled_notification_ids";
inline constexpr const char *azanSettings = "azan_settings";
inline constexpr const char *scheduledAzanIds = "scheduled_azan_ids";
inline constexpr const char *scheduledBirthday = "scheduled_birthday";
inline constexpr const char *birthdayCelebratedYear = "birthday_celebrated_year";
inline constexpr const char *aiReports = "ai_reports";
} // namespace storekeys

class LocalStore
{
public:
    static constexpr std::array<const char *, 6> boxNames{"tasks", "categories", "notes", "money", "books", "meta"};

    // `folder` is where the box files live; the program passes defaultFolder(), tests a temporary folder.
    explicit LocalStore(QString folder);
    ~LocalStore();
    LocalStore(const LocalStore &) = delete;
    LocalStore &operator=(const LocalStore &) = delete;

    // The user's Documents folder as the platform reports it, without a trailing separator.
    static QString defaultFolder();
    const QString &folder() const { return m_folder; }

    // Opens the six boxes one after another in the order of boxNames. May be called once. Throws StoreError;
    // `failedBox()` then names the box that did not open.
    void init();
    bool isOpen() const { return m_meta != nullptr; }
    const QString &failedBox() const { return m_failedBox; }

    // `meta`: the stored value, or null when the key is absent.
    Json get(const QString &key) const;
    // get() for a value of megabytes, built on the thread that calls the answer (see Box::findLater).
    std::function<Json()> getLater(const QString &key) const;
    // Typed reads: absent gives nullopt; a stored value of another kind is an error (StoreError Usage).
    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    // With a value, stores it under `key`; with null, deletes the key (deleting an absent key writes nothing).
    void set(const QString &key, const Json &value);
    // set() of a value whose frame encodeMeta made (on any thread); for values large enough that encoding them
    // would hold the calling thread.
    void setEncoded(const QString &key, Json value, const QByteArray &frame);
    // The same keeping no value in memory (a later get() builds it from the file): for a value of megabytes
    // written often and read back at most once, at the next start.
    void setFrame(const QString &key, const QByteArray &frame);
    static QByteArray encodeMeta(const QString &key, const Json &value);

    // Records, as their writers' maps. A save replaces the stored map whole, then (with markDirty) adds the
    // id to the box's dirty list; when the record write fails the dirty list is not touched.
    void saveRecord(RecordBox box, const QString &id, const Json &map, bool markDirty = true);
    // nullptr when there is none and when its stored frame no longer reads back (recordUnreadable): a record
    // another program damaged in the file is not there for reading, and is never taken for another value.
    const Json *record(RecordBox box, const QString &id) const;
    bool recordUnreadable(RecordBox box, const QString &id) const;
    // Records from the service, unmarked, in one write (Box::putAll: unchanged ones are not written again, a
    // refused one is named to `refused` and left out). Answers how many were written.
    size_t saveRecords(RecordBox box, std::vector<Box::KeyValue> &records,
                       const std::function<void(size_t index, const StoreError &refusal)> &refused = {});
    // Every stored map in ascending id order (deleted ones included; the typed lists drop them).
    template<typename F> void forEachRecord(RecordBox box, F &&visit) const { boxFor(box).forEach(visit); }

    // Typed records. A save stores the record's writer map; the lists drop deleted records and come in
    // ascending id order (columns by sortOrder, then id). A stored map that its reader refuses is skipped with
    // one console line, never fatal: it stays in the box untouched.
    void saveTask(const Task &task, bool markDirty = true);
    void saveCategory(const Category &category, bool markDirty = true);
    void saveNote(const Note &note, bool markDirty = true);
    void saveTransaction(const MoneyTransaction &transaction, bool markDirty = true);
    void saveBook(const Book &book, bool markDirty = true);
    std::optional<Task> task(const QString &id) const;
    std::optional<Category> category(const QString &id) const;
    std::optional<Note> note(const QString &id) const;
    std::optional<MoneyTransaction> transaction(const QString &id) const;
    std::optional<Book> book(const QString &id) const;
    std::vector<Task> allTasks() const;
    std::vector<Category> allCategories() const;
    std::vector<Note> allNotes() const;
    std::vector<MoneyTransaction> allTransactions() const;
    std::vector<Book> allBooks() const;

    static const char *dirtyKey(RecordBox box);
    // A dirty list that no longer reads back answers every id of its box (ids already dirty stay dirty, and the
    // rest is sent once more), and the next mark or clear stores that list in its place.
    QStringList dirtyIds(const QString &key) const;
    void clearDirty(const QString &key, const QStringList &ids);
    // Adds every stored record of every record box to its dirty list (after `meta` had to start empty).
    void markEverythingDirty();

    // Empties all six boxes, keeping only `theme_choice`, and starts a new generation.
    void clearAll();
    // Counts the clearAll() calls of this store. A request captures it when it starts and drops its answer when
    // the store was cleared meanwhile (the account signed out), before writing anything.
    quint64 generation() const { return m_generation; }
    void flush();

    Box &boxFor(RecordBox box) const;
    Box &meta() const;

private:
    void requireOpen() const;
    void markDirty(const QString &key, const QString &id);

    QString m_folder;
    std::array<std::unique_ptr<Box>, 5> m_records;
    std::unique_ptr<Box> m_meta;
    bool m_initCalled = false;
    QString m_failedBox;
    quint64 m_generation = 0;
};

} // namespace vorela
