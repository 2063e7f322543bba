// The box: its files and lock, the writes and what they leave on disk, the opens of cut and damaged files, the
// read-backs through the open's window, and a file changed behind the open box.
#include "data/local/box.h"

#include "box_bytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <thread>
#include <limits>

using vorela::Box;
using vorela::Json;
using vorela::StoreError;
using namespace boxbytes;

class TestBox : public QObject
{
    Q_OBJECT

private slots:
    void freshBoxWritesLockAndEmptyData()
    {
        QTemporaryDir dir;
        auto box = Box::open(dir.path() + QStringLiteral("/nested/folder"), QStringLiteral("Meta"));
        QCOMPARE(box->name(), QStringLiteral("meta"));
        QCOMPARE(readFile(box->dataPath()), QByteArray());
        QCOMPARE(readFile(box->lockPath()), QByteArray(R"({"isolated":false})"));
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(box->dataPath()) & others, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(box->lockPath()) & others, QFileDevice::Permissions());
        const QString lock = box->lockPath();
        box.reset();
        QVERIFY2(!QFile::exists(lock), "closing a box removes its lock file");
    }

    void putThenDeleteAppendsExactBytes()
    {
        QTemporaryDir dir;
        auto box = Box::open(dir.path(), QStringLiteral("meta"));
        box->put(QStringLiteral("welcome_done"), true);
        QByteArray bytes = readFile(box->dataPath());
        QCOMPARE(bytes.size(), 24);
        QCOMPARE(bytes.right(4).toHex(), QByteArray("e636db60"));
        box->remove({QStringLiteral("welcome_done")});
        bytes = readFile(box->dataPath());
        QCOMPARE(bytes.size(), 46);
        QCOMPARE(bytes.mid(24).toHex(), QByteArray("16000000010c77656c636f6d655f646f6e65b51aacaf"));
        box->remove({QStringLiteral("welcome_done"), QStringLiteral("never_there")});
        QCOMPARE(readFile(box->dataPath()).size(), 46);
    }

    void valuesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("readBack");
        QTest::newRow("2^53+1 truncates to 2^53") << QByteArray("9007199254740993") << QByteArray("9007199254740992");
        QTest::newRow("negative") << QByteArray("-17") << QByteArray("-17");
        QTest::newRow("map order b,a") << QByteArray(R"({"b":1,"a":2})") << QByteArray(R"({"b":1,"a":2})");
        QTest::newRow("nested") << QByteArray(R"({"p":{"2025-01-01":{"status":"done","checks":2}},"w":[0,6]})")
                                << QByteArray(R"({"p":{"2025-01-01":{"status":"done","checks":2}},"w":[0,6]})");
        QTest::newRow("double stays double") << QByteArray("100.0") << QByteArray("100.0");
        QTest::newRow("empty list") << QByteArray("[]") << QByteArray("[]");
        QTest::newRow("empty map") << QByteArray("{}") << QByteArray("{}");
        QTest::newRow("mixed list") << QByteArray(R"([1,2.5,"x",true,null,[]])") << QByteArray(R"([1,2.5,"x",true,null,[]])");
        QTest::newRow("persian text") << QByteArray(R"("سه‌شنبه")") << QByteArray(R"("سه‌شنبه")");
    }
    void valuesRoundTrip()
    {
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, readBack);
        QTemporaryDir dir;
        {
            auto box = Box::open(dir.path(), QStringLiteral("b"));
            box->put(QStringLiteral("v"), Json::parse(written.toStdString()));
        }
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        QVERIFY(box->find(QStringLiteral("v")));
        const Json &got = *box->find(QStringLiteral("v"));
        QCOMPARE(QByteArray::fromStdString(got.dump()), QByteArray::fromStdString(Json::parse(readBack.toStdString()).dump()));
        if (got.is_number())
            QCOMPARE(got.is_number_float(), Json::parse(readBack.toStdString()).is_number_float());
    }

    void keysAreOrderedByUtf16()
    {
        QTemporaryDir dir;
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        for (const char *k : {"b", "a", "B", "آ", "10", "2"})
            box->put(QString::fromUtf8(k), 1);
        QCOMPARE(box->keys(), (QStringList{"10", "2", "B", "a", "b", "آ"}));
    }

    // Every prefix of a short history opens to exactly the writes whose frames are whole.
    void everyCutLengthKeepsWholeFrames()
    {
        QTemporaryDir dir;
        const QString src = dir.path() + QStringLiteral("/src");
        std::vector<qint64> ends; // file length after each write
        {
            auto box = Box::open(src, QStringLiteral("h"));
            box->put(QStringLiteral("a"), "one");
            ends.push_back(box->fileSize());
            box->put(QStringLiteral("b"), Json::parse(R"({"x":[1,2,3]})"));
            ends.push_back(box->fileSize());
            box->put(QStringLiteral("a"), 2.5);
            ends.push_back(box->fileSize());
            box->remove({QStringLiteral("b")});
            ends.push_back(box->fileSize());
        }
        const QByteArray full = readFile(src + QStringLiteral("/h.vbox"));
        QCOMPARE(qint64(full.size()), ends.back());
        for (qsizetype cut = 0; cut <= full.size(); ++cut) {
            const QString folder = dir.path() + QStringLiteral("/cut%1").arg(cut);
            QDir().mkpath(folder);
            writeFile(folder + QStringLiteral("/h.vbox"), full.left(cut));
            std::unique_ptr<Box> box;
            try {
                box = Box::open(folder, QStringLiteral("h"));
            } catch (const StoreError &e) {
                QFAIL(qPrintable(QStringLiteral("cut %1: %2").arg(cut).arg(e.message())));
            }
            int whole = 0;
            while (whole < int(ends.size()) && ends[size_t(whole)] <= cut)
                ++whole;
            const Json *a = box->find(QStringLiteral("a"));
            const Json *b = box->find(QStringLiteral("b"));
            switch (whole) {
            case 0:
                QCOMPARE(box->size(), 0);
                break;
            case 1:
                QVERIFY(a && *a == "one" && !b);
                break;
            case 2:
                QVERIFY(a && *a == "one" && b);
                break;
            case 3:
                QVERIFY(a && *a == 2.5 && b);
                break;
            default:
                QVERIFY(a && *a == 2.5 && !b);
            }
            const qint64 kept = whole ? ends[size_t(whole - 1)] : 0;
            QCOMPARE(box->fileSize(), kept);
            QCOMPARE(damagedCopies(folder), cut == kept ? 0 : 1);
            // The next write goes where the cut frame began.
            box->put(QStringLiteral("c"), true);
            box.reset();
            auto again = Box::open(folder, QStringLiteral("h"));
            QVERIFY(again->find(QStringLiteral("c")));
        }
    }

    void twoByteFileOpensEmpty()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("t.vbox")), QByteArray("\x01\x02", 2));
        auto box = Box::open(dir.path(), QStringLiteral("t"));
        QCOMPARE(box->size(), 0);
        QCOMPARE(box->fileSize(), 0);
        QCOMPARE(damagedCopies(dir.path()), 1);
    }

    void damagedFirstFrameRefusesToOpen_data()
    {
        QTest::addColumn<QByteArray>("content");
        QByteArray flipped = handMadeFrame(QByteArray("\x01\x01k\x03\x01", 5));
        flipped[7] = char(flipped[7] ^ 0x40);
        QTest::newRow("wrong checksum") << flipped;
        QTest::newRow("zero filled") << QByteArray(64, '\0');
    }
    void damagedFirstFrameRefusesToOpen()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("t.vbox")), content);
        try {
            Box::open(dir.path(), QStringLiteral("t"));
            QFAIL("the open should have failed");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::Corrupted);
            QVERIFY(e.message().startsWith(QStringLiteral(
                "Could not read the box. The encryption cipher may be wrong or the box may be corrupted.")));
            QVERIFY(e.message().contains(QStringLiteral("t.vbox")));
        }
        QCOMPARE(readFile(dir.filePath(QStringLiteral("t.vbox"))), content);
        QVERIFY2(!QFile::exists(dir.filePath(QStringLiteral("t.lock"))), "a failed open releases its lock");

        const QString aside = Box::moveAside(dir.path(), QStringLiteral("t"));
        QCOMPARE(readFile(aside), content);
        auto box = Box::open(dir.path(), QStringLiteral("t"));
        QCOMPARE(box->size(), 0);
    }

    void refusedWritesChangeNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("which");
        QTest::newRow("key over 255 bytes") << QString(128, QChar(0x0633)) << 0;
        QTest::newRow("invalid utf8 text") << "k" << 1;
        QTest::newRow("too deep") << "k" << 2;
        QTest::newRow("beyond 64 bits") << "k" << 3;
    }
    void refusedWritesChangeNothing()
    {
        QFETCH(QString, key);
        QFETCH(int, which);
        Json value = 1;
        if (which == 1)
            value = std::string("\xff\xfe");
        if (which == 2) {
            for (int i = 0; i < 80; ++i)
                value = Json::array({value});
        }
        if (which == 3)
            value = std::numeric_limits<quint64>::max();
        QTemporaryDir dir;
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        box->put(QStringLiteral("keep"), "x");
        const QByteArray before = readFile(box->dataPath());
        try {
            box->put(key, value);
            QFAIL("the write should have been refused");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::Refused);
        }
        QCOMPARE(readFile(box->dataPath()), before);
        QCOMPARE(box->size(), 1);
        box.reset();
        QCOMPARE(Box::open(dir.path(), QStringLiteral("b"))->size(), 1);
    }

    void lockHeldElsewhereFailsTheOpen()
    {
        QTemporaryDir dir;
        {
            auto first = Box::open(dir.path(), QStringLiteral("b"));
            first->put(QStringLiteral("a"), 1);
            try {
                Box::open(dir.path(), QStringLiteral("b"));
                QFAIL("a second open of a held box should fail");
            } catch (const StoreError &e) {
                QCOMPARE(e.kind(), StoreError::Kind::Locked);
            }
            QVERIFY2(QFile::exists(first->lockPath()), "the failed open must not remove the holder's lock file");
            first->put(QStringLiteral("b"), 2); // the holder is unaffected
        }
        // Another process holding the lock (flock(1) from util-linux).
        const QString lock = dir.filePath(QStringLiteral("b.lock"));
        QProcess holder;
        holder.start(QStringLiteral("flock"), {QStringLiteral("-x"), lock, QStringLiteral("-c"), QStringLiteral("echo held; read x")});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
        try {
            Box::open(dir.path(), QStringLiteral("b"));
            QFAIL("the open should fail while another process holds the lock");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::Locked);
        }
        holder.write("\n");
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        QCOMPARE(box->size(), 2);
    }

    // A batch writes only what differs, byte for byte, from the stored frame: wherever the stored frame is
    // compared from (written since open, read at open, moved by a compaction).
    void putAllWritesOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("written since open") << QStringLiteral("written");
        QTest::newRow("read at open") << QStringLiteral("reopened");
        QTest::newRow("moved by a compaction") << QStringLiteral("compacted");
    }
    void putAllWritesOnlyWhatChanged()
    {
        QFETCH(QString, stored);
        QTemporaryDir dir;
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        const Json same = Json{{"title", "کار"}, {"n", 1}};
        box->put(QStringLiteral("same"), same);
        box->put(QStringLiteral("changed"), Json{{"title", "کار"}, {"n", 1}});
        box->put(QStringLiteral("kind"), Json{{"n", 1}});
        box->put(QStringLiteral("twice"), 5);
        box->put(QStringLiteral("gone"), 0);
        box->remove({QStringLiteral("gone")});
        if (stored == QLatin1String("reopened")) {
            box.reset();
            box = Box::open(dir.path(), QStringLiteral("b"));
        } else if (stored == QLatin1String("compacted")) {
            box->compact();
        }
        const qint64 before = box->fileSize();

        std::vector<Box::KeyValue> batch;
        batch.push_back({QStringLiteral("same"), same});
        batch.push_back({QStringLiteral("changed"), Json{{"title", "کار"}, {"n", 2}}}); // same length, other bytes
        batch.push_back({QStringLiteral("kind"), Json{{"n", 1.0}}}); // equal as a number, stored as another type
        batch.push_back({QStringLiteral("twice"), 6});
        batch.push_back({QStringLiteral("twice"), 5}); // back to the stored value within the batch
        batch.push_back({QStringLiteral("gone"), 0});
        batch.push_back({QStringLiteral("new"), "تازه"});
        QCOMPARE(box->putAll(batch), size_t(6));
        qint64 grown = 0;
        for (const auto &[key, value] : std::vector<std::pair<QString, Json>>{
                 {QStringLiteral("changed"), Json{{"title", "کار"}, {"n", 2}}},
                 {QStringLiteral("kind"), Json{{"n", 1.0}}},
                 {QStringLiteral("twice"), 6},
                 {QStringLiteral("twice"), 5},
                 {QStringLiteral("gone"), 0},
                 {QStringLiteral("new"), "تازه"}})
            grown += vorela::boxformat::encodeFrame(key, &value).size();
        QCOMPARE(box->fileSize(), before + grown);

        // The same batch again is all unchanged now, and so writes nothing.
        std::vector<Box::KeyValue> again;
        box->forEach([&](const QString &key, const Json &value) { again.push_back({key, value}); });
        QCOMPARE(box->putAll(again), size_t(0));
        QCOMPARE(box->fileSize(), before + grown);
        QVERIFY(box->holds(QStringLiteral("kind"), Json{{"n", 1.0}}));
        QVERIFY(!box->holds(QStringLiteral("kind"), Json{{"n", 1}}));
        QVERIFY(!box->holds(QStringLiteral("absent"), 1));

        box.reset();
        box = Box::open(dir.path(), QStringLiteral("b"));
        QCOMPARE(*box->find(QStringLiteral("same")), same);
        QCOMPARE(box->find(QStringLiteral("changed"))->at("n"), Json(2));
        QVERIFY(box->find(QStringLiteral("kind"))->at("n").is_number_float());
        QCOMPARE(*box->find(QStringLiteral("twice")), Json(5));
        QCOMPARE(*box->find(QStringLiteral("gone")), Json(0));
        QCOMPARE(*box->find(QStringLiteral("new")), Json("تازه"));
    }

    // Over a reopened box the stored frames are read back a run at a time for many keys: across those runs
    // (and keys given out of file order) every changed value is still written, and only those.
    void putAllOverAReopenedBoxWritesEachChange()
    {
        QTemporaryDir dir;
        constexpr int count = 5000;
        auto text = [](char letter, int i) {
            return QStringLiteral("%1-%2").arg(QLatin1Char(letter)).arg(i, 5, 10, QLatin1Char('0'));
        };
        {
            auto box = Box::open(dir.path(), QStringLiteral("b"));
            std::vector<Box::KeyValue> all;
            for (int i = 0; i < count; ++i)
                all.push_back({text('k', i), text('v', i).toStdString()});
            QCOMPARE(box->putAll(all), size_t(count));
        }
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        const qint64 before = box->fileSize();
        std::vector<Box::KeyValue> batch;
        QStringList changed;
        for (int n = 0; n < count; ++n) {
            const int i = (n * 7919) % count; // out of file order
            const bool change = i % 1000 == 999;
            batch.push_back({text('k', i), text(change ? 'w' : 'v', i).toStdString()});
            if (change)
                changed << text('k', i);
        }
        QCOMPARE(box->putAll(batch), size_t(changed.size()));
        qint64 grown = 0;
        for (const QString &key : changed) {
            const Json value = QString(key).replace(0, 1, QLatin1Char('w')).toStdString();
            grown += vorela::boxformat::encodeFrame(key, &value).size();
        }
        QCOMPARE(box->fileSize(), before + grown);
        box.reset();
        box = Box::open(dir.path(), QStringLiteral("b"));
        QCOMPARE(*box->find(text('k', 999)), Json(text('w', 999).toStdString()));
        QCOMPARE(*box->find(text('k', 998)), Json(text('v', 998).toStdString()));
    }

    // A batch is one append of whole frames: a crash that cuts the file anywhere inside it opens as the old state
    // with the batch's first records, each whole, and nothing half-written. The frames' places in memory are
    // right as well: a compaction right after the batch copies each value from where it was written.
    void putAllCutByACrashKeepsWholeRecords()
    {
        QTemporaryDir dir;
        const QString src = dir.path() + QStringLiteral("/src");
        const Json list = Json::array({1, 2.5, "سه", nullptr, Json{{"n", 4}}});
        std::vector<std::pair<QString, Json>> changes{{QStringLiteral("a"), Json{{"n", 10}, {"t", "تازه"}}},
                                                      {QStringLiteral("c"), list},
                                                      {QStringLiteral("unchanged"), "همان"},
                                                      {QStringLiteral("d"), Json(std::string(300, 'x'))}};
        std::vector<qint64> ends; // the file's length after each frame of the batch
        qint64 before = 0;
        {
            auto box = Box::open(src, QStringLiteral("h"));
            box->put(QStringLiteral("a"), Json{{"n", 1}});
            box->put(QStringLiteral("b"), 2);
            box->put(QStringLiteral("unchanged"), "همان");
            before = box->fileSize();
            std::vector<Box::KeyValue> batch;
            qint64 end = before;
            for (const auto &[key, value] : changes) {
                batch.push_back({key, value});
                if (key != QLatin1String("unchanged")) {
                    end += vorela::boxformat::encodeFrame(key, &value).size();
                    ends.push_back(end);
                }
            }
            QCOMPARE(box->putAll(batch), size_t(3));
            QCOMPARE(box->fileSize(), ends.back());
        }
        const QByteArray full = readFile(src + QStringLiteral("/h.vbox"));
        QCOMPARE(qint64(full.size()), ends.back());
        for (qsizetype cut = before; cut <= full.size(); ++cut) {
            const QString folder = dir.path() + QStringLiteral("/cut%1").arg(cut);
            QDir().mkpath(folder);
            writeFile(folder + QStringLiteral("/h.vbox"), full.left(cut));
            auto box = Box::open(folder, QStringLiteral("h"));
            size_t whole = 0;
            while (whole < ends.size() && ends[whole] <= cut)
                ++whole;
            const Json oldA{{"n", 1}};
            QCOMPARE(*box->find(QStringLiteral("a")), whole >= 1 ? changes[0].second : oldA);
            QCOMPARE(*box->find(QStringLiteral("b")), Json(2));
            QCOMPARE(*box->find(QStringLiteral("unchanged")), Json("همان"));
            QCOMPARE(box->contains(QStringLiteral("c")), whole >= 2);
            if (whole >= 2)
                QVERIFY(*box->find(QStringLiteral("c")) == Json::array({1, 2.5, "سه", nullptr, Json{{"n", 4}}}));
            QCOMPARE(box->contains(QStringLiteral("d")), whole >= 3);
            QCOMPARE(box->fileSize(), whole ? ends[whole - 1] : before);
        }

        auto box = Box::open(src, QStringLiteral("h"));
        std::vector<Box::KeyValue> again{{QStringLiteral("e"), 5}, {QStringLiteral("a"), Json{{"n", 11}}}};
        QCOMPARE(box->putAll(again), size_t(2));
        box->compact();
        box.reset();
        box = Box::open(src, QStringLiteral("h"));
        QCOMPARE(box->keys(), (QStringList{"a", "b", "c", "d", "e", "unchanged"}));
        QCOMPARE(*box->find(QStringLiteral("a")), (Json{{"n", 11}}));
        QCOMPARE(*box->find(QStringLiteral("c")), list);
        QCOMPARE(*box->find(QStringLiteral("d")), changes[3].second);
        QCOMPARE(*box->find(QStringLiteral("e")), Json(5));
    }

    void putAllLeavesOutRefusedValues()
    {
        QTemporaryDir dir;
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        std::vector<Box::KeyValue> batch;
        batch.push_back({QStringLiteral("a"), 1});
        batch.push_back({QString(256, QLatin1Char('k')), 2}); // a key over 255 bytes
        batch.push_back({QStringLiteral("c"), Json{{"text", std::string("\xff\xfe")}}}); // not UTF-8
        batch.push_back({QStringLiteral("d"), 4});
        std::vector<size_t> refused;
        QCOMPARE(box->putAll(batch, [&](size_t index, const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::Refused);
            refused.push_back(index);
        }),
                 size_t(2));
        QCOMPARE(refused, (std::vector<size_t>{1, 2}));
        box.reset();
        QCOMPARE(Box::open(dir.path(), QStringLiteral("b"))->keys(), (QStringList{QStringLiteral("a"), QStringLiteral("d")}));
    }

    // A box larger than the window the open reads it through: every frame before a damaged one reads back whole,
    // and the damage is kept aside byte for byte, also where the damaged frame crosses the window's end.
    void largeBoxReadsBackThroughTheWindow_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("whole") << QStringLiteral("none");
        QTest::newRow("damaged frame across the window's end") << QStringLiteral("window");
        QTest::newRow("last frame cut short") << QStringLiteral("cut");
    }
    void largeBoxReadsBackThroughTheWindow()
    {
        QFETCH(QString, damage);
        QTemporaryDir dir;
        constexpr int kKeys = 1800; // about 5.4 MB: past the open's window of 4 MiB
        auto valueOf = [](int i) { return Json{{"n", i}, {"text", std::string(3000, char('a' + i % 26))}}; };
        std::vector<qint64> starts; // of each frame in the file
        {
            auto box = Box::open(dir.path(), QStringLiteral("b"));
            std::vector<Box::KeyValue> batch;
            qint64 at = 0;
            for (int i = 0; i < kKeys; ++i) {
                const QString key = QStringLiteral("k%1").arg(i, 4, 10, QLatin1Char('0'));
                const Json value = valueOf(i);
                starts.push_back(at);
                at += vorela::boxformat::encodeFrame(key, &value).size();
                batch.push_back({key, value});
            }
            QCOMPARE(box->putAll(batch), size_t(kKeys));
            QCOMPARE(box->fileSize(), at);
        }
        const QString data = dir.filePath(QStringLiteral("b.vbox"));
        QByteArray bytes = readFile(data);
        int whole = kKeys;
        if (damage == QLatin1String("window")) {
            constexpr qint64 windowEnd = 4 * 1024 * 1024;
            whole = int(std::upper_bound(starts.begin(), starts.end(), windowEnd) - starts.begin()) - 1;
            QVERIFY(starts[size_t(whole)] < windowEnd && whole + 1 < kKeys && starts[size_t(whole + 1)] > windowEnd);
            bytes[qsizetype(windowEnd)] = char(bytes[qsizetype(windowEnd)] ^ 0x20); // inside the value's text
        } else if (damage == QLatin1String("cut")) {
            whole = kKeys - 1;
            bytes.chop(10);
        }
        writeFile(data, bytes);
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        QCOMPARE(box->size(), whole);
        int seen = 0;
        box->forEach([&](const QString &key, const Json &value) {
            QCOMPARE(key, QStringLiteral("k%1").arg(seen, 4, 10, QLatin1Char('0')));
            QVERIFY(value == valueOf(seen));
            ++seen;
        });
        QCOMPARE(seen, whole);
        if (whole == kKeys) {
            QCOMPARE(damagedCopies(dir.path()), 0);
            return;
        }
        QCOMPARE(box->fileSize(), starts[size_t(whole)]);
        QCOMPARE(readFile(data).size(), starts[size_t(whole)]);
        const QStringList copies = QDir(dir.path()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(readFile(dir.filePath(copies.front())), bytes.mid(qsizetype(starts[size_t(whole)])));
        QVERIFY(*box->find(QStringLiteral("k%1").arg(whole - 1, 4, 10, QLatin1Char('0'))) == valueOf(whole - 1));
    }

    // Another program rewrote the file behind the open box (the lock only binds those who take it): what is no
    // longer at its indexed place is unreadable (neither null nor another value), nothing is read past the
    // file's end, and a later read that finds the frame again answers its value.
    void frameChangedOnDiskIsUnreadable()
    {
        QTemporaryDir dir;
        {
            auto box = Box::open(dir.path(), QStringLiteral("b"));
            box->put(QStringLiteral("a"), "one");
            box->put(QStringLiteral("b"), "two");
            box->put(QStringLiteral("c"), "three");
        }
        const QString data = dir.filePath(QStringLiteral("b.vbox"));
        const QByteArray original = readFile(data);
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        // "a" as it was, then a longer "b" where "b" was, and nothing where "c" was.
        const Json one = "one", longer = std::string(40, 'x');
        const QByteArray first = vorela::boxformat::encodeFrame(QStringLiteral("a"), &one);
        QVERIFY(original.startsWith(first));
        writeFile(data, first + vorela::boxformat::encodeFrame(QStringLiteral("b"), &longer));
        QMap<QString, Json> seen;
        box->forEach([&](const QString &key, const Json &value) { seen.insert(key, value); });
        QCOMPARE(seen.keys(), QStringList{QStringLiteral("a")});
        QCOMPARE(seen.value(QStringLiteral("a")), one);
        QVERIFY(!box->find(QStringLiteral("c")));
        QVERIFY(box->unreadable(QStringLiteral("c")) && box->contains(QStringLiteral("c")));
        QVERIFY(!box->unreadable(QStringLiteral("a")) && !box->unreadable(QStringLiteral("nothing")));
        writeFile(data, original);
        QCOMPARE(*box->find(QStringLiteral("c")), Json("three"));
        QCOMPARE(*box->find(QStringLiteral("b")), Json("two"));
    }

    // find() in two halves: what is asked for is read back at the call, and built on another thread as it was
    // then, whether the box changes it after or another program changes the file; a frame that no longer reads
    // back at the call builds a null, as find() answers none.
    void findLaterBuildsWhatWasStoredAtTheCall()
    {
        QTemporaryDir dir;
        Json big = Json::object();
        for (int i = 0; i < 2000; ++i)
            big[std::to_string(i)] = Json::array({i, std::string(20, 'a' + i % 26)});
        {
            auto box = Box::open(dir.path(), QStringLiteral("b"));
            box->put(QStringLiteral("big"), big);
            box->put(QStringLiteral("small"), "one");
            box->put(QStringLiteral("lost"), "three");
        }
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        const auto buildElsewhere = [](const std::function<Json()> &later) {
            Json built;
            std::thread worker([&] { built = later(); });
            worker.join();
            return built;
        };
        const std::function<Json()> fromFile = box->findLater(QStringLiteral("big"));
        const std::function<Json()> absent = box->findLater(QStringLiteral("nothing"));
        box->put(QStringLiteral("small"), "two"); // a value built here is copied at the call
        const std::function<Json()> built = box->findLater(QStringLiteral("small"));
        box->put(QStringLiteral("big"), "replaced");
        box->put(QStringLiteral("small"), "after");
        QCOMPARE(buildElsewhere(fromFile), big);
        QCOMPARE(buildElsewhere(built), Json("two"));
        QCOMPARE(buildElsewhere(absent), Json());
        // Another program writes the file over: a frame that is no longer there reads back as nothing.
        const QString data = dir.filePath(QStringLiteral("b.vbox"));
        box.reset();
        auto reopened = Box::open(dir.path(), QStringLiteral("b"));
        const Json one = "one";
        writeFile(data, vorela::boxformat::encodeFrame(QStringLiteral("small"), &one));
        QCOMPARE(buildElsewhere(reopened->findLater(QStringLiteral("lost"))), Json());
        QVERIFY(reopened->unreadable(QStringLiteral("lost")));
    }

    // Another process changes the file of an open box. Every read afterwards answers the acknowledged value or
    // "unreadable", never another value; every write acknowledged after the change survives a reopen, with the
    // file sound (the reopen keeps nothing new aside); a compaction right after the change loses nothing.
    void fileChangedBehindTheBox_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("lost"); // records the change may destroy (read as unreadable meanwhile)
        QTest::addColumn<bool>("compactFirst");
        const QStringList tail{"f", "g", "h", "i", "j"};
        const QStringList allButB{"a", "c", "d", "e", "f", "g", "h", "i", "j"};
        const struct
        {
            const char *name;
            const char *change;
            QStringList lost;
        } rows[] = {
            {"value bytes changed in place", "flip", {"c"}},
            {"truncated in the middle", "truncate-middle", tail},
            {"truncated to zero", "truncate-zero", allButB},
            {"rewritten in place with another box", "copy-other", allButB},
            {"rewritten in place with an older copy", "copy-older", allButB},
            {"replaced by rename", "rename-other", {}},
            {"deleted", "delete", {}},
            {"garbage appended", "append-garbage", {}},
        };
        for (const auto &row : rows) {
            QTest::newRow(row.name) << QString::fromLatin1(row.change) << row.lost << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, then a compaction").arg(QLatin1String(row.name))))
                << QString::fromLatin1(row.change) << row.lost << true;
        }
    }

    void fileChangedBehindTheBox()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, lost);
        QFETCH(bool, compactFirst);
        QTemporaryDir dir, elsewhere;
        const QString data = dir.filePath(QStringLiteral("b.vbox"));
        const QString older = elsewhere.filePath(QStringLiteral("older.vbox"));
        const QStringList keys{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
        {
            // a..e twice (the first values also in an older copy of the file), f..j once.
            auto box = Box::open(dir.path(), QStringLiteral("b"));
            for (const QString &k : keys.mid(0, 5))
                box->put(k, (k + QLatin1Char('0')).toStdString());
            QVERIFY(QFile::copy(data, older));
            for (const QString &k : keys)
                box->put(k, (k + QLatin1Char('1')).toStdString());
            // Another box, whose file another program may put in this one's place.
            auto other = Box::open(elsewhere.path(), QStringLiteral("other"));
            other->put(QStringLiteral("a"), "theirs");
            other->put(QStringLiteral("o"), "theirs too");
        }
        const QString otherFile = elsewhere.filePath(QStringLiteral("other.vbox"));
        const QByteArray before = readFile(data);
        const Json c1 = "c1";
        const qsizetype cFrame = before.indexOf(vorela::boxformat::encodeFrame(QStringLiteral("c"), &c1));
        const Json f1 = "f1";
        const qsizetype fFrame = before.indexOf(vorela::boxformat::encodeFrame(QStringLiteral("f"), &f1));
        QVERIFY(cFrame > 0 && fFrame > cFrame);

        auto box = Box::open(dir.path(), QStringLiteral("b"));
        QCOMPARE(*box->find(QStringLiteral("b")), Json("b1")); // built: now in memory as well as in the file
        std::map<QString, Json> acknowledged;
        for (const QString &k : keys)
            acknowledged[k] = (k + QLatin1Char('1')).toStdString();

        // The change, made by another process.
        QStringList command;
        if (change == QLatin1String("flip")) // one byte of the text "c1" in place: "X1", length and CRC kept
            command = {"sh", "-c", QStringLiteral("printf X | dd of='%1' bs=1 seek=%2 conv=notrunc status=none")
                                       .arg(data).arg(before.indexOf("c1", cFrame))};
        else if (change == QLatin1String("truncate-middle"))
            command = {"truncate", "-s", QString::number(fFrame), data};
        else if (change == QLatin1String("truncate-zero"))
            command = {"truncate", "-s", "0", data};
        else if (change == QLatin1String("copy-other"))
            command = {"cp", otherFile, data};
        else if (change == QLatin1String("copy-older"))
            command = {"cp", older, data};
        else if (change == QLatin1String("rename-other"))
            command = {"mv", otherFile, data};
        else if (change == QLatin1String("delete"))
            command = {"rm", data};
        else if (change == QLatin1String("append-garbage"))
            command = {"sh", "-c", QStringLiteral("head -c 3000 /dev/urandom >> '%1'").arg(data)};
        QCOMPARE(QProcess::execute(command.first(), command.mid(1)), 0);
        const bool foreign = change.endsWith(QLatin1String("-other"));

        // No read answers another value than the acknowledged one.
        auto checkReads = [&](const char *when) {
            for (const auto &[k, value] : acknowledged) {
                const Json *found = box->find(k);
                if (!found) {
                    QVERIFY2(box->unreadable(k) && lost.contains(k), qPrintable(k + QLatin1Char(' ') + when));
                } else {
                    QVERIFY2(*found == value, qPrintable(k + QLatin1Char(' ') + when));
                }
            }
        };
        checkReads("after the change");
        if (lost.contains(QLatin1String("c")) && change == QLatin1String("flip"))
            QVERIFY(!box->find(QStringLiteral("c")) && box->unreadable(QStringLiteral("c")));
        if (compactFirst) {
            box->compact();
            checkReads("after the compaction");
        }

        // Writes after the change: a changed record, a new one, a deletion, and one over a lost record.
        box->put(QStringLiteral("a"), "after");
        acknowledged[QStringLiteral("a")] = "after";
        box->put(QStringLiteral("z"), "new");
        acknowledged[QStringLiteral("z")] = "new";
        box->remove({QStringLiteral("d")});
        acknowledged.erase(QStringLiteral("d"));
        box->put(QStringLiteral("j"), "j2");
        acknowledged[QStringLiteral("j")] = "j2";
        QVERIFY(!box->contains(QStringLiteral("d")));
        checkReads("after the writes");
        if (foreign)
            QCOMPARE(*box->find(QStringLiteral("o")), Json("theirs too")); // the other program's record is kept

        const int asideBefore = damagedCopies(dir.path());
        box.reset();
        box = Box::open(dir.path(), QStringLiteral("b"));
        QCOMPARE(damagedCopies(dir.path()), asideBefore); // the file the box left is sound
        for (const auto &[k, value] : acknowledged) {
            const Json *found = box->find(k);
            if (lost.contains(k) && k != QLatin1String("j") && k != QLatin1String("a"))
                QVERIFY2(!found || *found != Json("X1"), qPrintable(k));
            else
                QVERIFY2(found && *found == value, qPrintable(k + QStringLiteral(" after the reopen")));
        }
        QVERIFY(!box->contains(QStringLiteral("d")));
        if (foreign)
            QCOMPARE(*box->find(QStringLiteral("o")), Json("theirs too"));
    }

    // Another process changes the file right after a frame was handed to the worker (the box has not waited for
    // it yet, as after every song change): the change is noticed, not taken for the box's own write, and every
    // write after it, the frame's too, survives a reopen.
    void fileChangedAfterAWorkerWrite_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("truncated to zero") << "truncate-zero";
        QTest::newRow("truncated in the middle") << "truncate-middle";
        QTest::newRow("bytes changed in place") << "flip";
        QTest::newRow("rewritten in place with another box") << "copy-other";
        QTest::newRow("rewritten in place with an older copy") << "copy-older";
        QTest::newRow("renamed over") << "rename-other";
        QTest::newRow("deleted") << "delete";
        QTest::newRow("garbage appended") << "append-garbage";
    }

    void fileChangedAfterAWorkerWrite()
    {
        QFETCH(QString, change);
        QTemporaryDir dir, elsewhere;
        const QString data = dir.filePath(QStringLiteral("b.vbox"));
        const QString older = elsewhere.filePath(QStringLiteral("older.vbox"));
        const QString otherFile = elsewhere.filePath(QStringLiteral("other.vbox"));
        {
            auto other = Box::open(elsewhere.path(), QStringLiteral("other"));
            other->put(QStringLiteral("a"), "theirs");
        }
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        box->put(QStringLiteral("a"), "a0");
        box->put(QStringLiteral("queue"), Json::array({1, 2, 3}));
        QVERIFY(QFile::copy(data, older));
        box->put(QStringLiteral("a"), "a1");
        const qint64 middle = box->fileSize();
        const Json queue = Json{{"songs", std::string(20000, 'q')}};
        box->putFrame(QStringLiteral("queue"), vorela::boxformat::encodeFrame(QStringLiteral("queue"), &queue));

        const QString a1At = QString::number(readFile(data).indexOf("a1"));
        QStringList command;
        if (change == QLatin1String("truncate-zero"))
            command = {"truncate", "-s", "0", data};
        else if (change == QLatin1String("truncate-middle"))
            command = {"truncate", "-s", QString::number(middle + 100), data};
        else if (change == QLatin1String("flip"))
            command = {"sh", "-c", QStringLiteral("printf X | dd of='%1' bs=1 seek=%2 conv=notrunc status=none")
                                       .arg(data, a1At)};
        else if (change == QLatin1String("copy-other"))
            command = {"cp", otherFile, data};
        else if (change == QLatin1String("copy-older"))
            command = {"cp", older, data};
        else if (change == QLatin1String("rename-other"))
            command = {"mv", otherFile, data};
        else if (change == QLatin1String("delete"))
            command = {"rm", data};
        else if (change == QLatin1String("append-garbage"))
            command = {"sh", "-c", QStringLiteral("head -c 3000 /dev/urandom >> '%1'").arg(data)};
        QCOMPARE(QProcess::execute(command.first(), command.mid(1)), 0);

        std::map<QString, Json> acknowledged{{QStringLiteral("queue"), queue}, {QStringLiteral("a"), "a1"}};
        for (int i = 0; i < 12; ++i) {
            const QString key = i % 3 == 2 ? QStringLiteral("a") : QStringLiteral("w%1").arg(i);
            const Json value = QStringLiteral("after %1").arg(i).toStdString();
            box->put(key, value);
            acknowledged[key] = value;
        }
        box.reset();
        try {
            box = Box::open(dir.path(), QStringLiteral("b"));
        } catch (const StoreError &e) {
            QFAIL(qPrintable(QStringLiteral("the reopen failed: ") + e.message()));
        }
        for (const auto &[key, value] : acknowledged) {
            const Json *found = box->find(key);
            QVERIFY2(found && *found == value, qPrintable(key));
        }
    }

    void clearEmptiesTheFile()
    {
        QTemporaryDir dir;
        auto box = Box::open(dir.path(), QStringLiteral("b"));
        box->put(QStringLiteral("a"), 1);
        box->clear();
        QCOMPARE(box->size(), 0);
        QCOMPARE(readFile(box->dataPath()).size(), 0);
        box->put(QStringLiteral("b"), 2);
        box.reset();
        auto again = Box::open(dir.path(), QStringLiteral("b"));
        QCOMPARE(again->keys(), QStringList{QStringLiteral("b")});
    }
};

QTEST_GUILESS_MAIN(TestBox)
#include "tst_box.moc"
