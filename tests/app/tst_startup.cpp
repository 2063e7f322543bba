#include "app/startup.h"
#include "data/local/local_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using vorela::Json;
using vorela::LocalStore;
using vorela::RecordBox;

namespace {
void damage(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    QVERIFY(bytes.size() > 8);
    bytes[6] = char(bytes[6] ^ 0x55); // inside the first frame: its checksum no longer matches
    f.seek(0);
    f.write(bytes);
}

void fill(const QString &folder)
{
    LocalStore store(folder);
    store.init();
    store.saveRecord(RecordBox::Tasks, QStringLiteral("t1"), Json{{"id", "t1"}});
    store.saveRecord(RecordBox::Notes, QStringLiteral("n1"), Json{{"id", "n1"}});
    store.clearDirty(QStringLiteral("dirty_tasks"), {QStringLiteral("t1")});
    store.clearDirty(QStringLiteral("dirty_notes"), {QStringLiteral("n1")});
    store.set(QStringLiteral("last_sync"), "2026-12-01T10:00:00.000Z");
    store.set(QStringLiteral("synced_spaces"), "daily,study,notes,money,books");
}
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void autostartFlag_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("expected");
        QTest::newRow("none") << QStringList{"vorela"} << false;
        QTest::newRow("exact") << QStringList{"vorela", "--autostart"} << true;
        QTest::newRow("case differs") << QStringList{"vorela", "--AutoStart"} << false;
        QTest::newRow("suffix") << QStringList{"vorela", "--autostart=1"} << false;
        QTest::newRow("among others") << QStringList{"vorela", "-x", "--autostart", "y"} << true;
    }
    void autostartFlag()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, expected);
        QCOMPARE(vorela::hasAutostartFlag(args), expected);
    }

    void damagedRecordBoxStartsEmptyAndResyncs()
    {
        QTemporaryDir dir;
        fill(dir.path());
        damage(dir.filePath(QStringLiteral("tasks.vbox")));
        QStringList asked;
        auto store = vorela::openLocalStore(dir.path(), [&](const QString &box, const QString &error) {
            asked << box;
            return error.contains(QStringLiteral("tasks.vbox"));
        });
        QCOMPARE(asked, QStringList{QStringLiteral("tasks")});
        QCOMPARE(store->boxFor(RecordBox::Tasks).size(), 0);
        QVERIFY(store->record(RecordBox::Notes, QStringLiteral("n1")));
        QVERIFY(store->get(QStringLiteral("last_sync")).is_null());
        QVERIFY(store->get(QStringLiteral("synced_spaces")).is_null());
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("tasks.vbox.damaged-*")}).size(), 1);
    }

    void damagedMetaMarksEverythingDirty()
    {
        QTemporaryDir dir;
        fill(dir.path());
        damage(dir.filePath(QStringLiteral("meta.vbox")));
        auto store = vorela::openLocalStore(dir.path(), [](const QString &, const QString &) { return true; });
        QCOMPARE(store->dirtyIds(QStringLiteral("dirty_tasks")), QStringList{QStringLiteral("t1")});
        QCOMPARE(store->dirtyIds(QStringLiteral("dirty_notes")), QStringList{QStringLiteral("n1")});
        QVERIFY(store->get(QStringLiteral("last_sync")).is_null());
    }

    void declinedMoveAsideFailsAndKeepsTheFile()
    {
        QTemporaryDir dir;
        fill(dir.path());
        damage(dir.filePath(QStringLiteral("notes.vbox")));
        QVERIFY_THROWS_EXCEPTION(vorela::StoreError,
                                 vorela::openLocalStore(dir.path(), [](const QString &, const QString &) { return false; }));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("notes.vbox"))));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.damaged-*")}).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
