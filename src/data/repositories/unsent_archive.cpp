/*
 * Moves unsent records between the local store and JSON archive files in the store's folder.
 * writeUnsentAside gathers the records named in the dirty lists into one file; mergeUnsentBack
 * later saves them into the store as unsent and then removes the file. The file name only narrows
 * the search: the `account` member inside decides whose archive it is, both when merging and when
 * deleting. The table kUnsentKinds drives writing and merging alike, so both use the same list
 * names.
 */
#include "data/repositories/unsent_archive.h"

#include "core/errors.h"
#include "core/json.h"
#include "core/json_parse.h"
#include "core/utils/iso_time.h"
#include "data/local/local_store.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSaveFile>

namespace vorela {

namespace {

struct UnsentKind
{
    RecordBox box;
    const char *name;
};

// The names are keys in archives already on disk. Merging skips a list it cannot find under its
// name and still removes the file, so renaming an entry would lose that kind's records from older
// archives.
constexpr UnsentKind kUnsentKinds[] = {{RecordBox::Tasks, "tasks"},
                           {RecordBox::Categories, "categories"},
                           {RecordBox::Notes, "notes"},
                           {RecordBox::Money, "transactions"},
                           {RecordBox::Books, "books"}};

// 67,108,864 bytes; an archive of exactly this size is still read.
constexpr qint64 kMaxArchiveBytes = 64 * 1024 * 1024;

// The account as a file name part: its own text when that is plain ([A-Za-z0-9_-], at most 64), otherwise a
// digest of it (the `account` member inside tells the truth either way).
QString accountTag(const QString &account)
{
    // None of the allowed characters is a path separator or a wildcard, so the tag can go into a
    // file name and into the search pattern of unsentArchivesOf unescaped.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    if (plain.match(account).hasMatch())
        return account;
    // 24 hex digits keep 96 bits of the digest, so the tag has 25 characters however long the
    // account is. A plain account could have the same text as such a tag, which is one reason
    // readers compare the `account` member too.
    return QStringLiteral("h")
        + QString::fromLatin1(QCryptographicHash::hash(account.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

// Gives nothing for a file that does not open, is too large, does not parse or holds something
// other than an object; callers need no further check before calling find() on the result.
std::optional<Json> readArchive(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxArchiveBytes)
        return std::nullopt;
    JsonLimits limits;
    // The read is capped as well, so a file that grows after the size check cannot bring in more
    // than the limit.
    const Json archive = parseBoundedJson(file.read(kMaxArchiveBytes), limits);
    if (archive.is_discarded() || !archive.is_object())
        return std::nullopt;
    return archive;
}

} // namespace

std::optional<QString> writeUnsentAside(const LocalStore &store, const QDateTime &now, const QString &reason,
                                        const QString &account)
{
    Json archive = Json::object();
    archive["writtenAt"] = toIsoUtc(now).toStdString();
    archive["reason"] = reason.toStdString();
    if (!account.isEmpty())
        archive["account"] = account.toStdString();
    // Counts records found, not dirty ids: with three dirty ids of which one has no stored record,
    // the count is 2.
    int count = 0;
    for (const UnsentKind &kind : kUnsentKinds) {
        Json list = Json::array();
        for (const QString &id : store.dirtyIds(QString::fromLatin1(LocalStore::dirtyKey(kind.box)))) {
            if (const Json *record = store.record(kind.box, id)) {
                list.push_back(*record);
                ++count;
            }
        }
        // Stored even when empty, so a written archive has all five lists.
        archive[kind.name] = std::move(list);
    }
    if (count == 0)
        return std::nullopt;

    // UTC with fixed-width fields, so names order by time whatever the local zone or clock change;
    // it has no colons, which Windows forbids in file names.
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QDir folder(store.folder());
    const QString prefix =
        account.isEmpty() ? QStringLiteral("vorela-unsent-") : QStringLiteral("vorela-unsent-%1-").arg(accountTag(account));
    QString path = folder.absoluteFilePath(prefix + QStringLiteral("%1.json").arg(stamp));
    // Two archives of one account in the same millisecond must not overwrite each other: the
    // second gets "-2" after the stamp, the third "-3".
    for (int n = 2; QFile::exists(path); ++n)
        path = folder.absoluteFilePath(prefix + QStringLiteral("%1-%2.json").arg(stamp).arg(n));

    // Without the replace handler, dump() throws on a text that is not valid UTF-8, and one such
    // record would stop the whole archive from being written.
    const QByteArray bytes = QByteArray::fromStdString(archive.dump(2, ' ', false, Json::error_handler_t::replace));
    // The bytes go to a temporary file that takes the final name only on commit(), so a failed
    // write leaves no half archive under `path`.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("The unsent changes cannot be kept in %1: %2").arg(path, file.errorString()));
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner); // before any byte is in it
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("The unsent changes cannot be kept in %1: %2").arg(path, file.errorString()));
    qWarning().noquote() << QStringLiteral("%1 changes that never reached the service were kept in %2")
                                .arg(count)
                                .arg(QDir::toNativeSeparators(path));
    return path;
}

QStringList unsentArchives(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("vorela-unsent-*.json")}, QDir::Files | QDir::Hidden, QDir::Name);
}

int removeUnsentArchives(const QString &folder, const QString &accountId)
{
    // An empty account names nobody; going on would match an archive whose `account` is an empty
    // text.
    if (accountId.isEmpty())
        return 0;
    int removed = 0;
    const QDir dir(folder);
    // Goes through the archives of every account and lets the member decide, so the tag in the
    // name plays no part here.
    for (const QString &name : unsentArchives(folder)) {
        const QString path = dir.absoluteFilePath(name);
        const std::optional<Json> archive = readArchive(path);
        if (!archive)
            continue;
        const auto account = archive->find("account");
        if (account == archive->end() || !account->is_string()
            || QString::fromStdString(account->get<std::string>()) != accountId)
            continue;
        if (QFile::remove(path))
            ++removed;
        else
            qWarning().noquote() << "The unsent changes in" << QDir::toNativeSeparators(path) << "cannot be deleted.";
    }
    return removed;
}

QStringList unsentArchivesOf(const LocalStore &store, const QString &account)
{
    if (account.isEmpty())
        return {};
    const QDir folder(store.folder());
    const QString pattern = QStringLiteral("vorela-unsent-%1-*.json").arg(accountTag(account));
    QStringList out;
    // The pattern can match too much: for account "ab" it also finds files of account "ab-c". The
    // owner check below drops those.
    for (const QString &name : folder.entryList({pattern}, QDir::Files, QDir::Name)) {
        const QString path = folder.absoluteFilePath(name);
        const std::optional<Json> archive = readArchive(path);
        if (!archive) {
            qWarning().noquote() << "An archive of unsent changes does not read and is left as it is:"
                                 << QDir::toNativeSeparators(path);
            continue;
        }
        const auto owner = archive->find("account");
        if (owner != archive->end() && owner->is_string() && QString::fromStdString(owner->get<std::string>()) == account)
            out << path;
    }
    return out;
}

int mergeUnsentBack(LocalStore &store, const QString &account)
{
    int merged = 0;
    for (const QString &path : unsentArchivesOf(store, account)) {
        // Read a second time because unsentArchivesOf hands over paths only; this way one archive
        // at a time is held in memory.
        const std::optional<Json> archive = readArchive(path);
        if (!archive)
            continue;
        int fromThis = 0;
        for (const UnsentKind &kind : kUnsentKinds) {
            const auto list = archive->find(kind.name);
            if (list == archive->end() || !list->is_array())
                continue;
            const QStringList dirty = store.dirtyIds(QString::fromLatin1(LocalStore::dirtyKey(kind.box)));
            for (const Json &record : *list) {
                const auto id = record.is_object() ? record.find("id") : record.end();
                if (!record.is_object() || id == record.end() || !id->is_string())
                    continue;
                const QString recordId = QString::fromStdString(id->get<std::string>());
                if (recordId.isEmpty() || dirty.contains(recordId))
                    continue;
                // When this throws, the file has not been removed yet. A later merge can start it
                // again: records already saved are in the dirty list by then and are passed over.
                store.saveRecord(kind.box, recordId, record, true);
                ++fromThis;
            }
        }
        merged += fromThis;
        if (!QFile::remove(path))
            qWarning().noquote() << "A merged archive of unsent changes could not be removed:" << QDir::toNativeSeparators(path);
        qInfo().noquote() << QStringLiteral("%1 unsent changes came back from %2").arg(fromThis).arg(QDir::toNativeSeparators(path));
    }
    return merged;
}

int removeUnsentArchives(const LocalStore &store, const QString &account)
{
    return removeUnsentArchives(store.folder(), account);
}

} // namespace vorela
