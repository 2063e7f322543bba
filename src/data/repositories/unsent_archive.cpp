#include "data/repositories/unsent_archive.h"

#include "core/errors.h"
#include "core/json.h"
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

} // namespace vorela
