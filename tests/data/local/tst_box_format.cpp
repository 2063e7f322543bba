// The box's frame codec: the exact bytes of each kind of value, its CRC-32 and UTF-8 checks against plain
// implementations, and the open's answer to frames whose checksum matches but whose contents do not decode.
#include "data/local/box.h"

#include "box_bytes.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <string>

#include <zlib.h>

using vorela::Box;
using vorela::Json;
using vorela::StoreError;
using namespace boxbytes;

class TestBoxFormat : public QObject
{
    Q_OBJECT

private slots:
    // Frames computed independently with python3's zlib.crc32 and struct.pack.
    void frameBytes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value"); // JSON text
        QTest::addColumn<QByteArray>("hex");
        QTest::newRow("bool") << "welcome_done" << QByteArray("true")
                              << QByteArray("18000000010c77656c636f6d655f646f6e650301e636db60");
        QTest::newRow("text") << "k" << QByteArray("\"سلام\"")
                              << QByteArray("1800000001016b0408000000d8b3d984d8a7d98584b4c627");
        QTest::newRow("integer") << "n" << QByteArray("42") << QByteArray("1400000001016e010000000000004540b37001a7");
        QTest::newRow("float") << "f" << QByteArray("1.5") << QByteArray("1400000001016602000000000000f83fdab08a1c");
        QTest::newRow("null") << "z" << QByteArray("null") << QByteArray("0c00000001017a000856235e");
        QTest::newRow("texts") << "dirty_tasks" << QByteArray(R"(["a","bc"])")
                               << QByteArray("25000000010b64697274795f7461736b7309020000000100000061020000006263356db3eb");
        QTest::newRow("integers") << "w" << QByteArray("[0,6]")
                                  << QByteArray("200000000101770602000000000000000000000000000000000018403c3452ea");
        QTest::newRow("map keeps order") << "m" << QByteArray(R"({"b":false,"a":null})")
                                         << QByteArray("1f00000001016d0b02000000040100000062030004010000006100c05d25ed");
        QTest::newRow("mixed list") << "x" << QByteArray(R"([1,"y"])")
                                    << QByteArray("1f0000000101780a0200000001000000000000f03f040100000079a58a0f61");
    }
    void frameBytes()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, hex);
        const Json v = Json::parse(value.toStdString());
        QCOMPARE(vorela::boxformat::encodeFrame(key, &v).toHex(), hex);
    }

    // Frames whose checksum matches but whose contents are hostile.
    void hostileFramesFailCleanly_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        const QByteArray key("\x01\x01k", 3);
        QTest::newRow("bad key type") << QByteArray("\x07\x01k\x00", 4) << "Unsupported key type";
        QTest::newRow("bad value type") << key + QByteArray("\x63", 1) << "Unsupported value type 99";
        QTest::newRow("huge list count") << key + QByteArray("\x0a", 1) + u32le(0xFFFFFFF0u) << "Not enough bytes";
        QTest::newRow("huge text") << key + QByteArray("\x04", 1) + u32le(0x7FFFFFFFu) + "ab" << "Not enough bytes";
        QTest::newRow("huge map") << key + QByteArray("\x0b", 1) + u32le(0x40000000u) << "Not enough bytes";
        QTest::newRow("key past frame") << QByteArray("\x01\x09k", 3) << "Not enough bytes";
        QByteArray nan = key + QByteArray("\x01", 1);
        const double n = std::numeric_limits<double>::quiet_NaN();
        nan.append(reinterpret_cast<const char *>(&n), 8);
        QTest::newRow("NaN integer") << nan << "not a finite";
        QByteArray big = key + QByteArray("\x01", 1);
        const double b = 1e300;
        big.append(reinterpret_cast<const char *>(&b), 8);
        QTest::newRow("huge integer") << big << "not a finite";
        QByteArray deep = key;
        for (int i = 0; i < 100; ++i)
            deep += QByteArray("\x0a", 1) + u32le(1);
        deep += QByteArray("\x00", 1);
        QTest::newRow("deep nesting") << deep << "nested too deeply";
        QTest::newRow("bad utf8") << key + QByteArray("\x04", 1) + u32le(2) + QByteArray("\xc3\x28", 2) << "UTF-8";
        QTest::newRow("overlong utf8") << key + QByteArray("\x04", 1) + u32le(2) + QByteArray("\xc0\xaf", 2) << "UTF-8";
        QTest::newRow("map key not text") << key + QByteArray("\x0b", 1) + u32le(1) + QByteArray("\x03\x01\x00", 3)
                                          << "map key";
    }
    void hostileFramesFailCleanly()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QTemporaryDir dir;
        // A good frame first, so the failure is not taken for a damaged first frame.
        const Json one = 1;
        const QByteArray content = vorela::boxformat::encodeFrame(QStringLiteral("ok"), &one) + handMadeFrame(body);
        writeFile(dir.filePath(QStringLiteral("t.vbox")), content);
        try {
            Box::open(dir.path(), QStringLiteral("t"));
            QFAIL("the open should have failed");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::Decode);
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("t.vbox")));
        }
        QCOMPARE(readFile(dir.filePath(QStringLiteral("t.vbox"))), content);
    }

    void randomBytesNeverCrash()
    {
        QTemporaryDir dir;
        int opened = 0, refused = 0;
        for (quint32 seed = 1; seed <= 300; ++seed) {
            QRandomGenerator rng(seed);
            QByteArray bytes(int(rng.bounded(1, 2048)), '\0');
            for (auto &c : bytes)
                c = char(rng.bounded(256));
            if (seed % 3 == 0) // a plausible first length makes the parser go further
                bytes.replace(0, 4, u32le(quint32(rng.bounded(8, bytes.size() + 1))));
            const QString folder = dir.path() + QStringLiteral("/r%1").arg(seed);
            QDir().mkpath(folder);
            writeFile(folder + QStringLiteral("/t.vbox"), bytes);
            try {
                auto box = Box::open(folder, QStringLiteral("t"));
                ++opened;
            } catch (const StoreError &) {
                ++refused;
            }
        }
        QCOMPARE(opened + refused, 300);
    }

    // The box computes its CRC-32 its own way where the processor allows (64 bytes a step, the rest by zlib):
    // it must agree with zlib at every length around the step sizes and from every alignment.
    void checksumAgreesWithZlib()
    {
        QRandomGenerator rng(7);
        QByteArray bytes(5 * 1024 * 1024 + 37, Qt::Uninitialized);
        for (auto &c : bytes)
            c = char(rng.bounded(256));
        auto zlibCrc = [](const char *p, qsizetype n) {
            return quint32(crc32(0, reinterpret_cast<const Bytef *>(p), uInt(n)));
        };
        for (qsizetype offset = 0; offset < 16; ++offset) {
            for (qsizetype n = 0; n <= 1100; ++n) {
                const char *p = bytes.constData() + offset;
                if (vorela::boxformat::checksum(p, n) != zlibCrc(p, n))
                    QFAIL(qPrintable(QStringLiteral("CRC differs at offset %1, length %2").arg(offset).arg(n)));
            }
        }
        QCOMPARE(vorela::boxformat::checksum(bytes.constData(), bytes.size()), zlibCrc(bytes.constData(), bytes.size()));
    }

    // The store's UTF-8 check (which every text of every frame passes at open) against a plain decoder: every
    // sequence of one to three bytes and every four-byte lead with each kind of following byte, alone and after
    // ASCII bytes that put it where the check reads eight bytes at a time.
    void utf8CheckAgreesWithAPlainDecoder()
    {
        auto plain = [](const QByteArray &b) {
            const auto *s = reinterpret_cast<const unsigned char *>(b.constData());
            const qsizetype n = b.size();
            for (qsizetype i = 0; i < n;) {
                const unsigned char c = s[i];
                int extra = 0;
                quint32 cp = c;
                if (c < 0x80)
                    extra = 0;
                else if ((c & 0xE0) == 0xC0)
                    extra = 1, cp = c & 0x1F;
                else if ((c & 0xF0) == 0xE0)
                    extra = 2, cp = c & 0x0F;
                else if ((c & 0xF8) == 0xF0)
                    extra = 3, cp = c & 0x07;
                else
                    return false;
                if (i + extra >= n && extra > 0)
                    return false;
                for (int k = 1; k <= extra; ++k) {
                    if ((s[i + k] & 0xC0) != 0x80)
                        return false;
                    cp = (cp << 6) | (s[i + k] & 0x3F);
                }
                static constexpr quint32 minimum[] = {0, 0x80, 0x800, 0x10000};
                if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                    return false;
                i += extra + 1;
            }
            return true;
        };
        // Alone, after 5 and 9 ASCII bytes (the check reads whole words of ASCII), and before ASCII or a letter.
        static const std::string before[] = {"", "abcde", "abcdefghi"};
        static const std::string after[] = {"", "xyz", "\xd8\xa7"};
        int checked = 0;
        std::string text;
        auto check = [&](const char *seq, size_t n, int contexts) {
            for (int b = 0; b < contexts; ++b) {
                for (int a = 0; a < contexts; ++a) {
                    text.assign(before[b]).append(seq, n).append(after[a]);
                    const QByteArray bytes = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
                    if (vorela::boxformat::isStorableText(text) != plain(bytes))
                        return false;
                    ++checked;
                }
            }
            return true;
        };
        char seq[4];
        for (int a = 0; a < 256; ++a) {
            seq[0] = char(a);
            QVERIFY2(check(seq, 1, 3), QByteArray(seq, 1).toHex().constData());
            for (int b = 0; b < 256; ++b) {
                seq[1] = char(b);
                QVERIFY2(check(seq, 2, 3), QByteArray(seq, 2).toHex().constData());
                if (a < 0xE0 || a > 0xF7)
                    continue;
                for (int c = 0; c < 256; ++c) {
                    seq[2] = char(c);
                    if (a <= 0xEF) {
                        QVERIFY2(check(seq, 3, 2), QByteArray(seq, 3).toHex().constData());
                        continue;
                    }
                    for (const int d : {0x00, 0x7F, 0x80, 0xBF, 0xC0, 0xFF}) {
                        seq[3] = char(d);
                        QVERIFY2(check(seq, 4, 2), QByteArray(seq, 4).toHex().constData());
                    }
                }
            }
        }
        QVERIFY(checked > 1000000);
    }

    // The open checks values without building them: whatever it accepts must read back as a value, and what
    // does not decode must fail the open. Every byte of a record's value is set to bytes that matter to the
    // reader (type bytes, counts, lead and continuation bytes), each time with a CRC that matches.
    void openAcceptsOnlyWhatReadsBack()
    {
        QTemporaryDir dir;
        // Every kind of value the reader knows, with as few bytes of each as shows it.
        Json record = {{"t", "فصل‌ ۳"},
                       {"w", Json::array({0, 4})},
                       {"r", 0.5},
                       {"p", true},
                       {"g", Json::array({"a", "ب"})},
                       {"m", Json::array({1, nullptr, Json::object({{"k", false}})})}};
        record["b"] = Json::binary({1, 2});
        const QString key = QStringLiteral("t-1");
        const QByteArray frame = vorela::boxformat::encodeFrame(key, &record);
        const Json one = 1;
        const QByteArray first = vorela::boxformat::encodeFrame(QStringLiteral("ok"), &one);
        const qsizetype valueAt = 6 + key.toUtf8().size();
        const QByteArray value = frame.mid(valueAt, frame.size() - valueAt - 4);
        const QByteArray keyBytes = frame.mid(4, valueAt - 4);
        int opened = 0, refused = 0;
        for (qsizetype i = 0; i < value.size(); ++i) {
            const char was = value[i];
            for (const int to : {0x00, 0x04, 0x0B, 0x0C, 0xC1, 0xFF, int(quint8(was) ^ 0x80)}) {
                if (char(to) == was)
                    continue;
                QByteArray changed = value;
                changed[i] = char(to);
                writeFile(dir.filePath(QStringLiteral("t.vbox")), first + handMadeFrame(keyBytes + changed));
                try {
                    auto box = Box::open(dir.path(), QStringLiteral("t"));
                    ++opened;
                    const Json *back = box->find(key);
                    QVERIFY2(back && !box->unreadable(key),
                             qPrintable(QStringLiteral("byte %1 set to %2 opened but does not read back").arg(i).arg(to)));
                } catch (const StoreError &e) {
                    ++refused;
                    QCOMPARE(e.kind(), StoreError::Kind::Decode);
                }
            }
        }
        QVERIFY(opened > 0 && refused > 0);
    }
};

QTEST_GUILESS_MAIN(TestBoxFormat)
#include "tst_box_format.moc"
