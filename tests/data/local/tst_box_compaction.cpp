// The box's compaction: when it is due, a compaction cut off halfway, one that fails, the values read back
// from their new places, and compactions copied on a worker while the box goes on.
#include "data/local/box.h"

#include "box_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using vorela::Box;
using vorela::Json;
using namespace boxbytes;

class TestBoxCompaction : public QObject
{
    Q_OBJECT

private slots:
    void halfFinishedCompactionRecovers()
    {
        QTemporaryDir dir;
        {
            auto box = Box::open(dir.path(), QStringLiteral("b"));
            box->put(QStringLiteral("a"), 1);
        }
        const QString data = dir.filePath(QStringLiteral("b.vbox"));
        const QString compaction = dir.filePath(QStringLiteral("b.vboxc"));
        // A compaction file beside the data file is dropped; the data file is used as it is.
        writeFile(compaction, QByteArray("partial"));
        {
            auto box = Box::open(dir.path(), QStringLiteral("b"));
            QVERIFY(!QFile::exists(compaction));
            QVERIFY(box->find(QStringLiteral("a")));
        }
        // A compaction file alone takes the data file's place.
        QVERIFY(QFile::rename(data, compaction));
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        QVERIFY(QFile::exists(data));
        QVERIFY(!QFile::exists(compaction));
        QCOMPARE(*box->find(QStringLiteral("a")), Json(1));
    }

    void compactionThreshold()
    {
        QTemporaryDir dir;
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        for (int i = 0; i < 100; ++i)
            box->put(QStringLiteral("k%1").arg(i, 3, 10, QLatin1Char('0')), i);
        const qint64 base = box->fileSize();
        for (int n = 1; n <= 62; ++n) {
            box->put(QStringLiteral("same"), n);
            if (n < 62) {
                QCOMPARE(box->superseded(), n - 1);
                QVERIFY(box->fileSize() > base);
            }
        }
        QCOMPARE(box->superseded(), 0);
        QCOMPARE(box->size(), 101);
        qint64 expected = 0;
        box->forEach([&](const QString &key, const Json &value) {
            expected += vorela::boxformat::encodeFrame(key, &value).size();
        });
        QCOMPARE(box->fileSize(), expected);
        QCOMPARE(readFile(box->dataPath()).size(), expected);
        box.reset();
        auto again = Box::open(dir.path(), QStringLiteral("b"));
        QCOMPARE(*again->find(QStringLiteral("same")), Json(62));
        QCOMPARE(*again->find(QStringLiteral("k099")), Json(99));
    }

    void compactionWithNoLiveKeys()
    {
        QTemporaryDir dir;
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        for (int i = 0; i < 70; ++i) {
            box->put(QStringLiteral("x"), i);
            box->remove({QStringLiteral("x")});
        }
        QCOMPARE(box->size(), 0);
        QVERIFY(box->fileSize() < 70 * 20);
    }

    void failedCompactionKeepsTheWrite()
    {
        QTemporaryDir dir;
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        // A folder where the compaction file belongs makes every compaction fail.
        QVERIFY(QDir().mkpath(box->compactionPath() + QStringLiteral("/blocker")));
        for (int n = 1; n <= 70; ++n)
            box->put(QStringLiteral("same"), n); // never throws
        QVERIFY(box->compactionPending());
        QCOMPARE(*box->find(QStringLiteral("same")), Json(70));
        QVERIFY(QDir(box->compactionPath()).removeRecursively());
        box->put(QStringLiteral("same"), 71); // the owed compaction runs now
        QVERIFY(!box->compactionPending());
        QCOMPARE(box->superseded(), 0);
        box.reset();
        QCOMPARE(*Box::open(dir.path(), QStringLiteral("b"))->find(QStringLiteral("same")), Json(71));
    }

    // Values not built yet are read back from the file at their frame's place: that place must follow every
    // write and compaction, over more keys than one read-back batch and in another order than the file's.
    void valuesReadBackAfterWritesAndCompaction()
    {
        QTemporaryDir dir;
        constexpr int kKeys = 5000;
        auto keyOf = [](int i) { return QStringLiteral("k%1").arg(i, 5, 10, QLatin1Char('0')); };
        std::map<QString, Json> expected;
        {
            auto box = Box::open(dir.path(), QStringLiteral("b"));
            std::vector<Box::KeyValue> batch;
            for (int i = kKeys - 1; i >= 0; --i) { // the file in descending key order
                batch.push_back({keyOf(i), Json{{"n", i}, {"title", "کار " + std::to_string(i)}}});
                expected[keyOf(i)] = batch.back().value;
            }
            box->putAll(batch);
        }
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        auto check = [&](const Box &b) {
            QCOMPARE(b.size(), qsizetype(expected.size()));
            auto want = expected.begin();
            b.forEach([&](const QString &key, const Json &value) {
                QVERIFY(want != expected.end());
                QCOMPARE(key, want->first);
                QVERIFY2(value == want->second, qPrintable(key));
                ++want;
            });
            QVERIFY(want == expected.end());
        };
        check(*box);
        const qint64 before = box->fileSize();
        bool compacted = false;
        for (int i = 0; i < kKeys; i += 7) {
            const Json value = Json{{"n", -i}, {"title", "تازه"}};
            box->put(keyOf(i), value);
            expected[keyOf(i)] = value;
            compacted = compacted || box->fileSize() < before;
        }
        QStringList removed;
        for (int i = 3; i < kKeys; i += 11) {
            removed << keyOf(i);
            expected.erase(keyOf(i));
        }
        box->remove(removed);
        QVERIFY(compacted || box->fileSize() < before); // the frames not built yet moved
        check(*box);
        for (const auto &[key, value] : expected)
            QVERIFY2(*box->find(key) == value, qPrintable(key));
        box.reset();
        check(*Box::open(dir.path(), QStringLiteral("b")));
    }

    // A box of a few keys with one value of megabytes rewritten at every step (meta with a 10,000-song queue,
    // at each song change) is compacted by its superseded bytes, not after 60 superseded frames (some 200 MB
    // later): the file stays under 32 MiB (some 4 live frames, the 8 MiB bound and what a copy on a worker
    // lets pass meanwhile), whether compactions run in the write or on a worker.
    void largeValueRewrittenStaysSmall_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("compaction in the write") << false;
        QTest::newRow("compaction on a worker") << true;
    }
    void largeValueRewrittenStaysSmall()
    {
        QFETCH(bool, background);
        constexpr qint64 kBound = 32 * 1024 * 1024;
        QTemporaryDir dir;
        auto box = Box::open(dir.path(), QStringLiteral("meta"));
        box->setCompactInBackground(background);
        for (int i = 0; i < 30; ++i)
            box->put(QStringLiteral("setting%1").arg(i), i);
        qint64 largest = 0;
        Json queue;
        for (int n = 0; n < 200; ++n) {
            queue = Json{{"at", n}, {"songs", std::string(3'000'000, char('a' + n % 26))}};
            box->putFrame(QStringLiteral("player_queue"), vorela::boxformat::encodeFrame(QStringLiteral("player_queue"), &queue));
            box->put(QStringLiteral("player_position"), n);
            largest = std::max(largest, QFileInfo(box->dataPath()).size());
        }
        qInfo("largest file: %lld bytes", largest);
        QVERIFY2(largest < kBound, qPrintable(QString::number(largest)));
        // Small boxes keep the frame-count rule alone: a few kilobytes superseded compact nothing.
        QVERIFY(box->superseded() < 60);
        box.reset();
        auto again = Box::open(dir.path(), QStringLiteral("meta"));
        QCOMPARE(*again->find(QStringLiteral("player_queue")), queue);
        QCOMPARE(*again->find(QStringLiteral("player_position")), Json(199));
        QCOMPARE(*again->find(QStringLiteral("setting29")), Json(29));
    }

    // Compactions copied on a worker while the box goes on: the writes and removals made meanwhile, a clear, a
    // file put in the box's place by another program and a compaction asked for meanwhile lose nothing and bring
    // nothing back, in memory and after a reopen, and no compaction file is left behind.
    void backgroundCompaction_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("writes and removals") << QStringLiteral("writes");
        QTest::newRow("a clear") << QStringLiteral("clear");
        QTest::newRow("the file replaced") << QStringLiteral("replaced");
        QTest::newRow("a compaction asked for") << QStringLiteral("compact");
    }
    void backgroundCompaction()
    {
        QFETCH(QString, meanwhile);
        QTemporaryDir dir, elsewhere;
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        box->setCompactInBackground(true);
        std::map<QString, Json> expected;
        auto put = [&](const QString &key, const Json &value) {
            box->put(key, value);
            expected[key] = value;
        };
        // Values large enough that the copy takes a moment.
        for (int i = 0; i < 100; ++i)
            put(QStringLiteral("k%1").arg(i, 3, 10, QLatin1Char('0')), std::string(4000, char('a' + i % 26)));
        for (int n = 1; n <= 200 && !box->compactingInBackground(); ++n)
            put(QStringLiteral("same"), n);
        QVERIFY(box->compactingInBackground());
        const qint64 started = box->fileSize();

        if (meanwhile == QLatin1String("writes")) {
            put(QStringLiteral("k005"), "changed");
            box->remove({QStringLiteral("k006")});
            expected.erase(QStringLiteral("k006"));
            put(QStringLiteral("new"), true);
            put(QStringLiteral("same"), 1000);
        } else if (meanwhile == QLatin1String("clear")) {
            box->clear();
            expected.clear();
            put(QStringLiteral("after"), 1);
        } else if (meanwhile == QLatin1String("replaced")) {
            {
                auto other = Box::open(elsewhere.path(), QStringLiteral("other"));
                other->put(QStringLiteral("k001"), "theirs");
            }
            QVERIFY(::rename(QFile::encodeName(elsewhere.filePath(QStringLiteral("other.vbox"))).constData(),
                             QFile::encodeName(box->dataPath()).constData()) == 0);
            put(QStringLiteral("after"), 1);
        } else {
            box->compact();
            QVERIFY(!box->compactingInBackground());
            put(QStringLiteral("after"), 1);
        }
        box->finishBackgroundCompaction();
        QVERIFY(!box->compactingInBackground());
        QVERIFY(!QFile::exists(box->compactionPath()));
        QCOMPARE(box->fileSize(), QFileInfo(box->dataPath()).size());
        if (meanwhile != QLatin1String("replaced"))
            QVERIFY2(box->fileSize() < started, "the superseded frames are gone");

        auto check = [&](const Box &b) {
            for (const auto &[key, value] : expected) {
                const Json *found = b.find(key);
                QVERIFY2(found && *found == value, qPrintable(key));
            }
            QCOMPARE(b.find(QStringLiteral("k006")) != nullptr, meanwhile != QLatin1String("writes")
                                                                     && meanwhile != QLatin1String("clear"));
        };
        check(*box);
        QCOMPARE(box->size(), qsizetype(expected.size()));
        box.reset();
        auto again = Box::open(dir.path(), QStringLiteral("b"));
        check(*again);
        QCOMPARE(again->size(), qsizetype(expected.size()));
        QCOMPARE(damagedCopies(dir.path()), 0);
    }
};

QTEST_GUILESS_MAIN(TestBoxCompaction)
#include "tst_box_compaction.moc"
