#include "app/startup.h"
#include "data/local/local_store.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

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
// The heaps of glibc's thread arenas in a process's address map: each one is a 64 MB reservation of its own,
// aligned to its size, part read-write and the rest without access. Only the whole reservation tells a heap:
// another anonymous mapping placed just after one often starts on a 64 MB boundary too.
int threadArenas(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    constexpr quint64 heapSize = 64ull << 20;
    struct Mapping
    {
        quint64 start = 0;
        quint64 end = 0;
        QByteArray access;
        bool anonymous = false;
    };
    QList<Mapping> mappings;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5)
            continue;
        const QList<QByteArray> range = fields.at(0).split('-');
        mappings.append({range.value(0).toULongLong(nullptr, 16), range.value(1).toULongLong(nullptr, 16),
                         fields.at(1), fields.size() == 5});
    }
    int arenas = 0;
    for (qsizetype i = 0; i < mappings.size(); ++i) {
        const Mapping &m = mappings.at(i);
        if (!m.anonymous || !m.access.startsWith("rw-p") || m.start == 0 || m.start % heapSize != 0)
            continue;
        if (m.end - m.start == heapSize) { // a heap grown to its whole reservation
            ++arenas;
            continue;
        }
        const Mapping rest = i + 1 < mappings.size() ? mappings.at(i + 1) : Mapping{};
        if (m.end - m.start < heapSize && rest.anonymous && rest.access.startsWith("---p") && rest.start == m.end
            && rest.end == m.start + heapSize)
            ++arenas;
    }
    return arenas;
}
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    // The program itself, started to its first screen: its threads share two malloc arenas (the main one and
    // one more), and a limit the user set wins.
    void programSharesTwoMallocArenas_data()
    {
        QTest::addColumn<QByteArray>("userLimit");
        QTest::addColumn<int>("atLeast");
        QTest::addColumn<int>("atMost");
        QTest::newRow("its own limit") << QByteArray() << 0 << 1;
        QTest::newRow("the user's, one") << QByteArray("1") << 0 << 0;
        // Without a limit this low the threads do take arenas of their own (and this test sees them).
        QTest::newRow("the user's, eight") << QByteArray("8") << 2 << 7;
    }
    void programSharesTwoMallocArenas()
    {
        QFETCH(QByteArray, userLimit);
        QFETCH(int, atLeast);
        QFETCH(int, atMost);
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Documents")));
        QTcpServer probe; // a loopback port nothing answers on once it is let go
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        for (const char *folder : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            env.insert(QString::fromLatin1(folder), home.path() + QLatin1Char('/') + QLatin1String(folder));
        env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home.path() + QStringLiteral("/Documents"));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("runtime")));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VORELA_STARTUP_MARKS"), QStringLiteral("1"));
        env.insert(QStringLiteral("VORELA_API_BASE_URL"), QStringLiteral("http://127.0.0.1:%1").arg(port));
        env.remove(QStringLiteral("MALLOC_ARENA_MAX"));
        if (!userLimit.isEmpty())
            env.insert(QStringLiteral("MALLOC_ARENA_MAX"), QString::fromLatin1(userLimit));
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::SeparateChannels);
        app.setStandardOutputFile(QProcess::nullDevice());
        app.start(QStringLiteral(VORELA_BINARY_DIR "/vorela"), {});
        QVERIFY(app.waitForStarted(10000));
        QByteArray printed;
        QElapsedTimer waited;
        waited.start();
        while (!printed.contains("vorela-mark idle") && waited.elapsed() < 20000 && app.state() == QProcess::Running) {
            app.waitForReadyRead(500);
            printed += app.readAllStandardError();
        }
        QTest::qWait(300); // the picture of the sign-in page is read after the first frame
        const int arenas = threadArenas(app.processId());
        app.kill();
        app.waitForFinished(5000);
        QVERIFY2(printed.contains("vorela-mark idle"), printed.right(400).constData());
        QVERIFY2(arenas >= atLeast && arenas <= atMost, qPrintable(QStringLiteral("%1 thread arenas").arg(arenas)));
    }

    // glibc would raise its threshold for mapping a block of its own to the size of each large block freed (a
    // window-sized picture let go once drawn), and cut every smaller large buffer after it from the heap, where
    // it stays once freed. With the thresholds kept, such a buffer is mapped, and unmapped when freed.
    void largeBlocksGoBackToTheSystemOnceFreed()
    {
        vorela::keepMallocThresholds();
        static void *volatile held = nullptr; // so the compiler keeps every block below
        const auto take = [](size_t size) {
            held = std::malloc(size);
            std::memset(held, 1, size);
            return held;
        };
        std::free(take(4 << 20));
        const size_t mappedBefore = mallinfo2().hblkhd;
        void *buffer = take(1 << 20);
        const size_t mappedWithBuffer = mallinfo2().hblkhd;
        std::free(buffer);
        QVERIFY2(mappedWithBuffer >= mappedBefore + (1 << 20), "the buffer was cut from the heap");
        QCOMPARE(mallinfo2().hblkhd, mappedBefore);
    }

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
