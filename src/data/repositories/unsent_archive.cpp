#include "data/repositories/unsent_archive.h"

#include "core/errors.h"
#include "core/json.h"
#include "core/json_parse.h"
#include "core/utils/iso_time.h"
#include "data/local/local_store.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace vorela {

namespace {

struct Kind
{
    RecordBox box;
    const char *name;
};

constexpr Kind kKinds[] = {{RecordBox::Tasks, "tasks"},
                           {RecordBox::Categories, "categories"},
                           {RecordBox::Notes, "notes"},
                           {RecordBox::Money, "transactions"},
                           {RecordBox::Books, "books"}};

} // namespace

std::optional<QString> writeUnsentAside(const LocalStore &store, const QDateTime &now, const QString &reason)
{
    Json archive = Json::object();
    archive["writtenAt"] = toIsoUtc(now).toStdString();
    archive["reason"] = reason.toStdString();
    int count = 0;
    for (const Kind &kind : kKinds) {
        Json list = Json::array();
        for (const QString &id : store.dirtyIds(QString::fromLatin1(LocalStore::dirtyKey(kind.box)))) {
            if (const Json *record = store.record(kind.box, id)) {
                list.push_back(*record);
                ++count;
            }
        }
        archive[kind.name] = std::move(list);
    }
    if (count == 0)
        return std::nullopt;

    const QString stamp = now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QDir folder(store.folder());
    QString path = folder.absoluteFilePath(QStringLiteral("vorela-unsent-%1.json").arg(stamp));
    for (int n = 2; QFile::exists(path); ++n)
        path = folder.absoluteFilePath(QStringLiteral("vorela-unsent-%1-%2.json").arg(stamp).arg(n));

    const QByteArray bytes = QByteArray::fromStdString(archive.dump(2, ' ', false, Json::error_handler_t::replace));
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
    constexpr qint64 kMaxArchiveBytes = 64 * 1024 * 1024;
    if (accountId.isEmpty())
        return 0;
    int removed = 0;
    const QDir dir(folder);
    for (const QString &name : unsentArchives(folder)) {
        const QString path = dir.absoluteFilePath(name);
        QFile file(path);
        if (file.size() > kMaxArchiveBytes || !file.open(QIODevice::ReadOnly))
            continue;
        const Json archive = parseBoundedJson(file.readAll());
        file.close();
        if (!archive.is_object())
            continue;
        const auto account = archive.find("account");
        if (account == archive.end() || !account->is_string()
            || QString::fromStdString(account->get<std::string>()) != accountId)
            continue;
        if (QFile::remove(path))
            ++removed;
        else
            qWarning().noquote() << "The unsent changes in" << QDir::toNativeSeparators(path) << "cannot be deleted.";
    }
    return removed;
}

} // namespace vorela
