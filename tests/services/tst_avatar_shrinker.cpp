// The avatar shrinker: upright, centred square, the largest size and best quality that fit, the last resort, and
// pictures that do not decode. Also the initial shown without a picture.
#include "services/avatar_shrinker.h"

#include "future_wait.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QtTest>

using namespace vorela;

namespace {

QByteArray encode(const QImage &image, const char *format, int quality = 95)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        qFatal("cannot encode: %s", qPrintable(writer.errorString()));
    return out;
}

// A JPEG with an EXIF block (APP1) right after its start that holds one orientation tag.
QByteArray withOrientation(const QByteArray &jpeg, quint16 orientation)
{
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);             // big-endian, first directory at 8
    tiff += QByteArray("\0\x01", 2);                           // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);          // orientation, SHORT, one value
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xFF);
    tiff += QByteArray("\0\0\0\0\0\0", 6);                     // padding, no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = payload.size() + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

QImage decoded(const QByteArray &jpeg)
{
    return QImage::fromData(jpeg, "JPEG");
}

QImage noise(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    return image;
}

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

} // namespace

class TestAvatarShrinker : public QObject
{
    Q_OBJECT
private slots:
    void smallPhotoIsSentAt512()
    {
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 200));
        const std::optional<QByteArray> jpeg = shrinkAvatarSync(encode(image, "PNG"));
        QVERIFY(jpeg);
        QVERIFY(jpeg->size() <= kAvatarMaxBytes);
        QCOMPARE(decoded(*jpeg).size(), QSize(512, 512));
    }

    // Noise does not compress: the sizes step down until one fits, and with a limit nothing meets, the last
    // resort is 128 pixels whatever its length.
    void detailedPhotoStepsDown_data()
    {
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<int>("side");
        QTest::newRow("real limit") << kAvatarMaxBytes << -1;
        QTest::newRow("nothing fits") << qsizetype(100) << 128;
    }
    void detailedPhotoStepsDown()
    {
        QFETCH(qsizetype, limit);
        QFETCH(int, side);
        const std::optional<QByteArray> jpeg = shrinkAvatarSync(encode(noise(512, 512, 7), "PNG"), limit);
        QVERIFY(jpeg);
        const QSize size = decoded(*jpeg).size();
        QCOMPARE(size.width(), size.height());
        if (side > 0) {
            QCOMPARE(size.width(), side);
        } else {
            QVERIFY2(size.width() < 512 && size.width() >= 192, qPrintable(QString::number(size.width())));
            QVERIFY(jpeg->size() <= limit);
        }
    }

    // A camera photo stored sideways with EXIF orientation 6 comes out upright; a large one is decoded scaled
    // without losing its proportions.
    void exifOrientationIsApplied()
    {
        // Stored landscape: red on the left half, blue on the right; shown turned 90° clockwise, red is on top.
        QImage stored(1600, 1200, QImage::Format_RGB32);
        stored.fill(Qt::blue);
        for (int y = 0; y < stored.height(); ++y)
            for (int x = 0; x < stored.width() / 2; ++x)
                stored.setPixel(x, y, qRgb(255, 0, 0));
        const QByteArray file = withOrientation(encode(stored, "JPEG", 95), 6);
        QBuffer check;
        check.setData(file);
        QImageReader reader(&check);
        QCOMPARE(reader.transformation(), QImageIOHandler::TransformationRotate90); // the tag is there

        const QImage out = decoded(*shrinkAvatarSync(file));
        QCOMPARE(out.size(), QSize(512, 512));
        QVERIFY(near(out.pixelColor(256, 20), Qt::red));
        QVERIFY(near(out.pixelColor(256, 490), Qt::blue));
        QVERIFY(near(out.pixelColor(20, 256), out.pixelColor(490, 256))); // no left-right split any more
    }

    // A wide picture keeps its middle square.
    void widePictureKeepsItsMiddle()
    {
        QImage wide(2000, 1000, QImage::Format_RGB32);
        wide.fill(Qt::black);
        for (int y = 0; y < 1000; ++y)
            for (int x = 500; x < 1500; ++x)
                wide.setPixel(x, y, qRgb(0, 200, 0));
        const QImage out = decoded(*shrinkAvatarSync(encode(wide, "PNG")));
        QCOMPARE(out.size(), QSize(512, 512));
        for (const QPoint &p : {QPoint(3, 3), QPoint(508, 3), QPoint(3, 508), QPoint(508, 508), QPoint(256, 256)})
            QVERIFY2(near(out.pixelColor(p), QColor(0, 200, 0)), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    }

    void notAPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("hello");
        QTest::newRow("damaged JPEG") << encode(QImage(64, 64, QImage::Format_RGB32), "JPEG").left(40);
    }
    void notAPicture()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(shrinkAvatarSync(bytes), std::nullopt);
        QCOMPARE(test::resultOf(shrinkAvatar(bytes)), std::nullopt);
    }

    void workerAnswersLikeTheSyncForm()
    {
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        const QByteArray png = encode(image, "PNG");
        QCOMPARE(test::resultOf(shrinkAvatar(png)), shrinkAvatarSync(png));
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("leading spaces") << "  سارا" << "س";
        QTest::newRow("emoji of several code points") << QString::fromUtf8("👩‍💻 مریم") << QString::fromUtf8("👩‍💻");
        QTest::newRow("letter with a mark") << QString::fromUtf8("e\u0301mile") << QString::fromUtf8("e\u0301");
        QTest::newRow("empty") << "" << QString::fromUtf8("🌿");
        QTest::newRow("only spaces") << "   " << QString::fromUtf8("🌿");
        QTest::newRow("direction controls first") << QString::fromUtf8("\u202E\u2067 Sara") << "S";
        QTest::newRow("joiners and marks first") << QString::fromUtf8("\u200C\u200F\uFEFFمریم") << QString::fromUtf8("م");
        QTest::newRow("only controls") << QString::fromUtf8("\u2066\u2069\u200E") << QString::fromUtf8("🌿");
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(avatarInitial(name), initial);
    }
};

QTEST_GUILESS_MAIN(TestAvatarShrinker)
#include "tst_avatar_shrinker.moc"
