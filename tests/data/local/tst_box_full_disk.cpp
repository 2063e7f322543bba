// A box on a full file system, simulated by the box's own write seam (the disk "fills" after a given number of
// bytes): a failed write leaves no frame and never comes back after a reopen, and a box whose damaged tail
// cannot be kept aside still opens, read-only, with everything before the damage.
#include "data/local/box.h"
#include "data/local/store_texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <map>
#include <optional>

using namespace vorela;

namespace {

struct SpaceLeft
{
    explicit SpaceLeft(qint64 bytes) { boxtesting::setSpaceLeft(bytes); }
    ~SpaceLeft() { boxtesting::setSpaceLeft(-1); }
};

Json big(int bytes)
{
    return Json{{"text", std::string(size_t(bytes), 'a')}};
}

QStringList damagedFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.damaged-*")}, QDir::Files);
}

struct HeldCopies
{
    HeldCopies() { boxtesting::holdCompactionCopies(true); }
    ~HeldCopies() { boxtesting::holdCompactionCopies(false); }
};

// A real small file system for one test: a tmpfs mounted in a mount namespace of this test's own (the mounts
// made private first, so nothing reaches the machine's), unmounted at the end. Needs the right to mount.
struct SmallTmpfs
{
    QString at;
    bool mounted = false;
    SmallTmpfs(const QString &folder, const char *size) : at(folder)
    {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        const QByteArray options = QByteArray("size=") + size;
        mounted = ::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallTmpfs()
    {
        if (mounted)
            ::umount2(QFile::encodeName(at).constData(), MNT_DETACH);
    }
};

// Fills a real file system with one file until it refuses, then frees `leave` bytes of it.
void fillLeaving(const QString &filler, qint64 leave)
{
    const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    const QByteArray block(4096, 'f');
    qint64 size = 0;
    for (;;) {
        const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
        if (n <= 0)
            break;
        size += n;
    }
    QVERIFY(::ftruncate(fd, off_t(std::max<qint64>(0, size - leave))) == 0);
    ::close(fd);
}

} // namespace

class TestBoxFullDisk : public QObject
{
    Q_OBJECT
private slots:
    void failedWritesLeaveNothing_data();
    void failedWritesLeaveNothing();
    void failedBatchChangesNothing();
    void tornTailWithoutRoomOpensReadOnly();
    void tornTailWithRoomKeepsOnlyTheTail();
    void readOnlyFolderIsToldInPersian();
    void lockFileWithoutRoomStillLocks();
    void frameWrittenOnAWorker_data();
    void frameWrittenOnAWorker();
    void failedBackgroundCopyGivesItsSpaceBack_data();
    void failedBackgroundCopyGivesItsSpaceBack();
};

// No room for the lock file's content: the box opens all the same and holds its lock; the content is written at
// the next open with room.
void TestBoxFullDisk::lockFileWithoutRoomStillLocks()
{
    QTemporaryDir dir;
    {
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        box->put(QStringLiteral("kept"), "yes");
    }
    const QString lock = dir.filePath(QStringLiteral("b.lock"));
    QFile::remove(lock); // a closed box leaves none, as a rule
    QVERIFY(!QFileInfo::exists(lock));
    {
        SpaceLeft full(0);
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        QCOMPARE(*box->find(QStringLiteral("kept")), Json("yes"));
        QVERIFY(QFileInfo::exists(lock));
        QCOMPARE(QFileInfo(lock).size(), 0);
        try {
            Box::open(dir.path(), QStringLiteral("b"));
            QFAIL("a second open took the lock");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::Locked);
        }
    }
    auto box = Box::open(dir.path(), QStringLiteral("b"));
    QFile f(lock);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray(R"({"isolated":false})"));
}

void TestBoxFullDisk::failedWritesLeaveNothing_data()
{
    QTest::addColumn<qint64>("space"); // bytes left when the failing write starts
    QTest::newRow("nothing left") << qint64(0);
    QTest::newRow("room for a few bytes") << qint64(7);
    QTest::newRow("room for most of the frame") << qint64(900);
}

void TestBoxFullDisk::failedWritesLeaveNothing()
{
    QFETCH(qint64, space);
    QTemporaryDir dir;
    qint64 sizeBefore = 0;
    {
        auto box = Box::open(dir.path(), QStringLiteral("tasks"));
        box->put(QStringLiteral("a"), Json{{"n", 1}});
        sizeBefore = box->fileSize();
        {
            SpaceLeft full(space);
            bool refused = false;
            try {
                box->put(QStringLiteral("b"), big(1000));
            } catch (const StoreError &e) {
                refused = true;
                QVERIFY(e.diskFull());
                QCOMPARE(e.userText(), QString::fromUtf8(storetexts::diskFull));
            }
            QVERIFY(refused);
            // A removal of several keys fails whole as well.
            QVERIFY_THROWS_EXCEPTION(StoreError, box->remove({QStringLiteral("a")}));
        }
        QCOMPARE(box->fileSize(), sizeBefore);
        QCOMPARE(QFileInfo(box->dataPath()).size(), sizeBefore);
        QVERIFY(!box->contains(QStringLiteral("b")));
        QVERIFY(box->contains(QStringLiteral("a")));
        // With room again, the next write lands right after the last good frame.
        box->put(QStringLiteral("c"), Json{{"n", 3}});
    }
    auto reopened = Box::open(dir.path(), QStringLiteral("tasks"));
    QCOMPARE(reopened->keys(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    QVERIFY(damagedFiles(dir.path()).isEmpty()); // no torn frame was left to recover from
}

// A batch that does not fit changes nothing, neither a replaced value nor a new key, in memory or on disk.
void TestBoxFullDisk::failedBatchChangesNothing()
{
    QTemporaryDir dir;
    {
        auto box = Box::open(dir.path(), QStringLiteral("tasks"));
        box->put(QStringLiteral("a"), Json{{"n", 1}});
        box->put(QStringLiteral("b"), Json{{"n", 2}});
        const qint64 sizeBefore = box->fileSize();
        std::vector<Box::KeyValue> batch;
        batch.push_back({QStringLiteral("a"), Json{{"n", 10}}});
        batch.push_back({QStringLiteral("c"), big(300)});
        batch.push_back({QStringLiteral("a"), Json{{"n", 11}}});
        batch.push_back({QStringLiteral("d"), big(300)});
        {
            SpaceLeft full(400); // room for the first frames of the batch, not for all of it
            QVERIFY_THROWS_EXCEPTION(StoreError, box->putAll(batch));
        }
        QCOMPARE(box->fileSize(), sizeBefore);
        QCOMPARE(QFileInfo(box->dataPath()).size(), sizeBefore);
        QCOMPARE(box->keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(*box->find(QStringLiteral("a")), (Json{{"n", 1}}));
        QCOMPARE(box->superseded(), 0);
        // Still compared right after the failure: the stored frame of `a` is its old one.
        QVERIFY(box->holds(QStringLiteral("a"), Json{{"n", 1}}));
    }
    auto reopened = Box::open(dir.path(), QStringLiteral("tasks"));
    QCOMPARE(reopened->keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(*reopened->find(QStringLiteral("a")), (Json{{"n", 1}}));
    QVERIFY(damagedFiles(dir.path()).isEmpty());
}

void TestBoxFullDisk::tornTailWithoutRoomOpensReadOnly()
{
    QTemporaryDir dir;
    QString path;
    {
        auto box = Box::open(dir.path(), QStringLiteral("tasks"));
        box->put(QStringLiteral("a"), Json{{"n", 1}});
        path = box->dataPath();
    }
    { // a torn frame, as a crash in the middle of a write leaves it
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write(QByteArray("\x40\x00\x00\x00garbage", 11));
    }
    const qint64 tornSize = QFileInfo(path).size();
    {
        SpaceLeft full(0);
        auto box = Box::open(dir.path(), QStringLiteral("tasks")); // starts, where a whole copy was needed before
        QVERIFY(box->readOnly());
        QCOMPARE(box->keys(), QStringList{QStringLiteral("a")});
        try {
            box->put(QStringLiteral("b"), Json(1));
            QFAIL("a read-only box took a write");
        } catch (const StoreError &e) {
            QVERIFY(e.diskFull());
        }
    }
    QCOMPARE(QFileInfo(path).size(), tornSize); // nothing was cut while its bytes could not be kept
    QVERIFY(damagedFiles(dir.path()).isEmpty());
    auto box = Box::open(dir.path(), QStringLiteral("tasks")); // room again: recovered as usual
    QVERIFY(!box->readOnly());
    QCOMPARE(damagedFiles(dir.path()).size(), qsizetype(1));
    box->put(QStringLiteral("b"), Json(2));
    QCOMPARE(box->keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

void TestBoxFullDisk::tornTailWithRoomKeepsOnlyTheTail()
{
    QTemporaryDir dir;
    QString path;
    qint64 goodSize = 0;
    {
        auto box = Box::open(dir.path(), QStringLiteral("tasks"));
        for (int i = 0; i < 20; ++i)
            box->put(QStringLiteral("k%1").arg(i), big(2000));
        path = box->dataPath();
        goodSize = box->fileSize();
    }
    const QByteArray tail("\x40\x00\x00\x00torn", 8);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write(tail);
    }
    // Room for the tail, far from room for a copy of the whole file.
    SpaceLeft room(64);
    auto box = Box::open(dir.path(), QStringLiteral("tasks"));
    QVERIFY(!box->readOnly());
    QCOMPARE(box->size(), qsizetype(20));
    QCOMPARE(QFileInfo(path).size(), goodSize);
    const QStringList kept = damagedFiles(dir.path());
    QCOMPARE(kept.size(), qsizetype(1));
    QFile keptFile(dir.filePath(kept.first()));
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    QCOMPARE(keptFile.readAll(), tail);
}

void TestBoxFullDisk::readOnlyFolderIsToldInPersian()
{
    if (::geteuid() == 0)
        QSKIP("the superuser writes into any folder");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("store"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    try {
        auto box = Box::open(folder, QStringLiteral("tasks"));
        QFAIL("a box opened in a folder that cannot be written");
    } catch (const StoreError &e) {
        QCOMPARE(e.userText(), QString::fromUtf8(storetexts::notWritable));
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A frame handed to the box to write on a worker: read back, written over by a put and by another such frame
// while in flight, kept across a reopen; one the disk refuses (with the caller long gone) is taken back whole,
// the key keeping its value before, and the box writes on.
void TestBoxFullDisk::frameWrittenOnAWorker_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("written") << false;
    QTest::newRow("refused by a full disk") << true;
}

void TestBoxFullDisk::frameWrittenOnAWorker()
{
    QFETCH(bool, refused);
    QTemporaryDir dir;
    auto box = Box::open(dir.path(), QStringLiteral("b"));
    box->put(QStringLiteral("queue"), big(100));
    box->put(QStringLiteral("other"), 1);
    const qint64 before = box->fileSize();
    const Json value = big(3'000'000);
    const QByteArray frame = boxformat::encodeFrame(QStringLiteral("queue"), &value);
    {
        std::optional<SpaceLeft> full;
        if (refused)
            full.emplace(1000);
        box->putFrame(QStringLiteral("queue"), frame);
        box->waitForWrites();
    }
    if (refused) {
        QCOMPARE(*box->find(QStringLiteral("queue")), big(100));
        QCOMPARE(box->fileSize(), before);
        QCOMPARE(QFileInfo(box->dataPath()).size(), before);
    } else {
        QCOMPARE(*box->find(QStringLiteral("queue")), value);
    }
    // Writes while one is in flight wait for it; the later frame wins.
    const Json later = big(2'000'000);
    box->putFrame(QStringLiteral("queue"), boxformat::encodeFrame(QStringLiteral("queue"), &later));
    box->put(QStringLiteral("other"), 2);
    const Json latest = big(1'000'000);
    box->putFrame(QStringLiteral("queue"), boxformat::encodeFrame(QStringLiteral("queue"), &latest));
    box.reset(); // the close waits for the write
    auto again = Box::open(dir.path(), QStringLiteral("b"));
    QCOMPARE(*again->find(QStringLiteral("queue")), latest);
    QCOMPARE(*again->find(QStringLiteral("other")), Json(2));
    QVERIFY(damagedFiles(dir.path()).isEmpty());
}

// A compaction's copy on a worker runs out of space: its file is removed at once (before the box's next write),
// the next writes to this box and to another box on the same disk are accepted, no copy starts again while the
// room for one is missing, and once the space is back the compaction runs; nothing is lost.
void TestBoxFullDisk::failedBackgroundCopyGivesItsSpaceBack_data()
{
    QTest::addColumn<bool>("realDisk");
    QTest::newRow("the box's full-disk stand-in") << false;
    QTest::newRow("a small tmpfs") << true;
}

void TestBoxFullDisk::failedBackgroundCopyGivesItsSpaceBack()
{
    QFETCH(bool, realDisk);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("store"));
    QVERIFY(QDir().mkpath(folder));
    std::optional<SmallTmpfs> tmpfs;
    if (realDisk) {
        tmpfs.emplace(folder, "4m");
        if (!tmpfs->mounted)
            QSKIP("this test may not mount a tmpfs here");
    }
    const QString filler = folder + QStringLiteral("/filler");
    constexpr qint64 kLeft = 16 * 1024; // what the full disk leaves: less than the copy, more than a small write
    std::optional<SpaceLeft> standIn;
    auto fillDisk = [&] {
        if (realDisk)
            fillLeaving(filler, kLeft);
        else
            standIn.emplace(kLeft);
    };
    auto freeDisk = [&] {
        if (realDisk)
            QVERIFY(QFile::remove(filler));
        else
            standIn.reset();
    };

    std::map<QString, Json> meta, tasks;
    auto box = Box::open(folder, QStringLiteral("meta"));
    auto other = Box::open(folder, QStringLiteral("tasks"));
    box->setCompactInBackground(true);
    for (int i = 0; i < 20; ++i) {
        const QString key = QStringLiteral("r%1").arg(i);
        box->put(key, meta[key] = big(10'000));
    }
    other->put(QStringLiteral("t0"), tasks[QStringLiteral("t0")] = "first");
    {
        HeldCopies held;
        // Rewrites of one key until a compaction falls due and its copy starts (held before it writes a byte).
        for (int n = 0; n < 200 && !QFileInfo::exists(box->compactionPath()); ++n)
            box->put(QStringLiteral("k"), meta[QStringLiteral("k")] = n);
        QVERIFY(QFileInfo::exists(box->compactionPath()));
        fillDisk();
    }
    // The copy fails and its file goes, with nothing asked of the box.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(box->compactionPath()), 5000);

    for (int i = 0; i < 3; ++i) {
        const QString key = QStringLiteral("after%1").arg(i);
        box->put(key, meta[key] = i);
        other->put(key, tasks[key] = i);
        QVERIFY2(!QFileInfo::exists(box->compactionPath()), "a copy started again without room for it");
    }
    QVERIFY(box->compactionPending());

    freeDisk();
    box->put(QStringLiteral("k"), meta[QStringLiteral("k")] = "space back");
    box->finishBackgroundCompaction();
    QVERIFY(!box->compactionPending());
    QCOMPARE(box->fileSize(), box->liveBytes());
    QVERIFY(!QFileInfo::exists(box->compactionPath()));

    box.reset();
    other.reset();
    box = Box::open(folder, QStringLiteral("meta"));
    other = Box::open(folder, QStringLiteral("tasks"));
    for (const auto &[key, value] : meta)
        QVERIFY2(box->find(key) && *box->find(key) == value, qPrintable(key));
    for (const auto &[key, value] : tasks)
        QVERIFY2(other->find(key) && *other->find(key) == value, qPrintable(key));
    QCOMPARE(box->size(), qsizetype(meta.size()));
    QVERIFY(damagedFiles(folder).isEmpty());
    box.reset();
    other.reset();
}

QTEST_GUILESS_MAIN(TestBoxFullDisk)
#include "tst_box_full_disk.moc"
