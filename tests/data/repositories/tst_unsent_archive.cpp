#include "data/repositories/unsent_archive.h"

#include "core/json.h"
#include "data/local/local_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vorela;

class TestUnsentArchive : public QObject
{
    Q_OBJECT
private slots:
    void keepsEveryDirtyRecordForTheOwnerOnly();
    void writesNothingWhenAllWasSent();
    void archivesComeBackToTheirAccountOnly();
};

void TestUnsentArchive::keepsEveryDirtyRecordForTheOwnerOnly()
{
    QTemporaryDir dir;
    LocalStore store(dir.path());
    store.init();
    store.saveRecord(RecordBox::Tasks, "t1", Json{{"id", "t1"}, {"title", "نان"}});
    store.saveRecord(RecordBox::Tasks, "t2", Json{{"id", "t2"}, {"deletedAt", "2024-03-20T08:00:00.000Z"}});
    store.saveRecord(RecordBox::Tasks, "synced", Json{{"id", "synced"}}, false);
    store.saveRecord(RecordBox::Money, "m1", Json{{"id", "m1"}, {"amount", 5000}});
    store.set("dirty_books", Json::array({"gone"})); // named but no longer stored: nothing to keep

    const QDateTime now(QDate(2024, 3, 20), QTime(9, 15, 30, 250), Qt::UTC);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^3 changes that never reached the service were kept in "));
    const std::optional<QString> path = writeUnsentAside(store, now, "sign-out");
    QVERIFY(path);
    QCOMPARE(QFileInfo(*path).absolutePath(), QDir(dir.path()).absolutePath());
    QCOMPARE(QFileInfo(*path).fileName(), QStringLiteral("vorela-unsent-20240320-091530-250.json"));
    // Mode 0600: nothing for the group or others (the user bits mirror the owner bits).
    QCOMPARE(QFile::permissions(*path) & 0x0FFF, QFile::ReadUser | QFile::WriteUser);

    QFile file(*path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Json kept = Json::parse(file.readAll().toStdString());
    QCOMPARE(kept["reason"], Json("sign-out"));
    QCOMPARE(kept["writtenAt"], Json("2024-03-20T09:15:30.250Z"));
    QCOMPARE(kept["tasks"].size(), size_t(2));
    QCOMPARE(kept["tasks"][1]["deletedAt"], Json("2024-03-20T08:00:00.000Z"));
    QCOMPARE(kept["transactions"], Json::array({Json{{"id", "m1"}, {"amount", 5000}}}));
    QCOMPARE(kept["books"], Json::array());

    // A second write in the same millisecond never replaces the first.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("were kept in "));
    const std::optional<QString> second = writeUnsentAside(store, now, "session expired");
    QVERIFY(second && *second != *path && QFile::exists(*path));
}

void TestUnsentArchive::writesNothingWhenAllWasSent()
{
    QTemporaryDir dir;
    LocalStore store(dir.path());
    store.init();
    store.saveRecord(RecordBox::Notes, "n1", Json{{"id", "n1"}}, false);
    QVERIFY(!writeUnsentAside(store, QDateTime::currentDateTimeUtc(), "sign-out"));
    QVERIFY(QDir(dir.path()).entryList({"vorela-unsent-*"}).isEmpty());
}

QTEST_GUILESS_MAIN(TestUnsentArchive)
// An archive names its account; only that account's archives are merged back (unsent again, the store's own
// unsent work winning) and then removed, or removed with the account. Other accounts' files and files written
// without an account stay as they are.
void TestUnsentArchive::archivesComeBackToTheirAccountOnly()
{
    QTemporaryDir dir;
    LocalStore store(dir.path());
    store.init();
    const QDateTime now(QDate(2024, 3, 20), QTime(9, 15, 30, 250), Qt::UTC);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("were kept in "));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("were kept in "));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("were kept in "));
    store.saveRecord(RecordBox::Tasks, "t1", Json{{"id", "t1"}, {"title", "نان"}});
    store.saveRecord(RecordBox::Notes, "n1", Json{{"id", "n1"}, {"text", "archived"}});
    const QString mine = *writeUnsentAside(store, now, "session expired", "u-42");
    QVERIFY(QFileInfo(mine).fileName().startsWith("vorela-unsent-u-42-"));
    const QString other = *writeUnsentAside(store, now, "sign-out", "u-7");
    const QString nobody = *writeUnsentAside(store, now, "sign-out");
    QCOMPARE(QFileInfo(nobody).fileName(), QStringLiteral("vorela-unsent-20240320-091530-250.json"));
    // An account whose id is no plain file name part is named by a digest, and found by the member inside.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("were kept in "));
    const QString odd = *writeUnsentAside(store, now, "sign-out", "../a b");
    QVERIFY(QFileInfo(odd).fileName().startsWith("vorela-unsent-h"));
    QCOMPARE(QFileInfo(odd).absolutePath(), QDir(dir.path()).absolutePath());
    QCOMPARE(unsentArchivesOf(store, "../a b"), QStringList{odd});
    QCOMPARE(unsentArchivesOf(store, "u-42"), QStringList{mine});
    QVERIFY(unsentArchivesOf(store, "u-4").isEmpty());
    QVERIFY(unsentArchivesOf(store, {}).isEmpty());

    // The next sign-in of u-42 finds a cleared store with new unsent work of its own on n1.
    store.clearAll();
    store.saveRecord(RecordBox::Notes, "n1", Json{{"id", "n1"}, {"text", "newer"}});
    QCOMPARE(mergeUnsentBack(store, "u-42"), 1);
    QCOMPARE(*store.record(RecordBox::Tasks, "t1"), (Json{{"id", "t1"}, {"title", "نان"}}));
    QVERIFY(store.dirtyIds("dirty_tasks").contains("t1"));
    QCOMPARE((*store.record(RecordBox::Notes, "n1"))["text"], Json("newer"));
    QVERIFY(!QFile::exists(mine));
    QVERIFY(QFile::exists(other) && QFile::exists(nobody));
    QCOMPARE(mergeUnsentBack(store, "u-42"), 0);

    QCOMPARE(removeUnsentArchives(store, "u-7"), 1);
    QVERIFY(!QFile::exists(other));
    QVERIFY(QFile::exists(nobody));
}

#include "tst_unsent_archive.moc"
