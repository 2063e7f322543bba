/*
 * Follows a picture from the arithmetic of its decoded size, through decoding and the form it is
 * held in, to pixels read off a window. The address made by DrawnPictures joins the stages: a QML
 * Image loads it in image(), and pixelsLetGoOnceUploaded() hands its id straight to the provider.
 * The engine, the temporary folder and the quartered PNG written by initTestCase() serve the whole
 * run, while init() and cleanup() give each test row its own window. Broken files and foreign ids
 * are then put through the same entry points, which must refuse them.
 */
#include "app/drawn_pictures.h"

#include "huge_png.h"
#include "qml_warning_guard.h"
#include "screen_rig.h"
#include "services/device_media.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGTexture>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>

// The QML module is linked in statically; without this reference its plugin would not be
// registered and "import Vorela" in image() would fail.
Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using vorela::DeviceMedia;
using vorela::DrawnPictureProvider;
using vorela::DrawnPictures;
using vorela::UploadOnceTextureFactory;

namespace {

// Four coloured quarters: a crop, a stretch or a turn shows.
QImage quarters(QSize size)
{
    // RGB32 carries no alpha, so the PNG saved from it counts as opaque in
    // heldInTheRenderersForm().
    QImage image(size, QImage::Format_RGB32);
    // For 1600 x 1000 the colours change at x = 800 and y = 500: red and green above, blue and
    // yellow below.
    const int w = size.width() / 2, h = size.height() / 2;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, y < h ? (x < w ? 0xffd02020 : 0xff20d020) : (x < w ? 0xff2020d0 : 0xffe0e020));
    }
    return image;
}

// Compares channel by channel and ignores alpha. Any two of the quarter colours differ by at least
// 176 in some channel, so a tolerance of 40 absorbs scaling but never takes one quarter for
// another.
bool near(QRgb a, QRgb b, int tolerance = 40)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The provider's id of an address made by DrawnPictures ("image://drawn/<id>").
QString idOf(const QUrl &address)
{
    // Cuts by length alone, so the address must really begin with that prefix.
    return address.toString().mid(QStringLiteral("image://drawn/").size());
}

} // namespace

class TestDrawnPictures : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QTemporaryDir m_dir;
    QUrl m_wide; // a 1600 x 1000 picture of quarters, on disk

    // Makes an Image of exactly the box's size in the current window, or null when the QML does
    // not compile. Loading is asynchronous, so callers have to wait for its status.
    std::unique_ptr<QQuickItem> image(const QUrl &source, QSize box)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Vorela\nImage { property url picture; property size box;"
                          " source: DrawnPictures.address(picture, box); fillMode: Image.PreserveAspectCrop;"
                          " asynchronous: true }",
                          QUrl());
        // Both values are given at creation, so the source binding first runs with the real
        // picture and box and no empty address is requested before.
        auto *item = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("picture"), source}, {QStringLiteral("box"), box}}));
        if (!item) {
            qWarning() << component.errors();
            return nullptr;
        }
        item->setSize(box);
        // This sets only the visual parent. The returned pointer owns the item, and as a local of
        // the test it is gone before cleanup() destroys the window.
        item->setParentItem(m_window->contentItem());
        return std::unique_ptr<QQuickItem>(item);
    }

private slots:
    void initTestCase()
    {
        vorela::testing::prepareQuickTests();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        const QString path = m_dir.filePath(QStringLiteral("wide.png"));
        QVERIFY(quarters(QSize(1600, 1000)).save(path));
        m_wide = QUrl::fromLocalFile(path);
    }
    void init()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(400, 300);
        m_window->setColor(Qt::black);
        m_window->show();
        // Grabs and textures need the window's scene graph, so no test starts before the window is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    // As Image decodes with PreserveAspectCrop: the proportions kept, covering the box, larger when the box is.
    void coverSize_data()
    {
        QTest::addColumn<QSize>("full");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("same proportions") << QSize(1600, 1000) << QSize(1280, 800) << QSize(1280, 800);
        // The larger of the two ratios wins: 900/1600 is 0.56 and 1000/1000 is 1, so the picture
        // stays at full size and is wider than the box.
        QTest::newRow("tall box: the height covers") << QSize(1600, 1000) << QSize(900, 1000) << QSize(1600, 1000);
        // Here 200/1000 is 0.2 against 100/3000, about 0.03; 0.2 gives 200 x 600.
        QTest::newRow("wide box: the width covers") << QSize(1000, 3000) << QSize(200, 100) << QSize(200, 600);
        QTest::newRow("smaller than the box: grown") << QSize(800, 500) << QSize(1280, 800) << QSize(1280, 800);
        QTest::newRow("no box: as it is") << QSize(64, 48) << QSize() << QSize(64, 48);
    }
    void coverSize()
    {
        QFETCH(QSize, full);
        QFETCH(QSize, box);
        QFETCH(QSize, decoded);
        QCOMPARE(DrawnPictures::coverSize(full, box), decoded);
    }

    // Through a real Image in a real window: decoded to cover its box, cropped, and drawn.
    void drawnByImage()
    {
        auto item = image(m_wide, QSize(400, 200));
        QVERIFY(item);
        QTRY_COMPARE(item->property("status").toInt(), 1); // Image.Ready
        // The implicit size is the decoded one: max(400/1600, 200/1000) = 0.25 gives 400 x 250.
        // The item shows the middle 200 rows, losing 25 above and 25 below.
        QCOMPARE(QSize(item->implicitWidth(), item->implicitHeight()), QSize(400, 250));
        // Ready can come before the frame that draws the picture, so the grab is repeated. Scaling
        // it to the window's size keeps the coordinates right on a screen with a higher pixel
        // ratio. The crop leaves the colour borders at x = 200 and y = 100, and the points lie
        // mid-quarter.
        QTRY_VERIFY(near(m_window->grabWindow().scaled(m_window->size()).pixel(100, 50), 0xffd02020));
        const QImage shot = m_window->grabWindow().scaled(m_window->size());
        QVERIFY(near(shot.pixel(300, 50), 0xff20d020));
        QVERIFY(near(shot.pixel(100, 150), 0xff2020d0));
        QVERIFY(near(shot.pixel(300, 150), 0xffe0e020));
        QVERIFY(near(shot.pixel(200, 260), 0xff000000, 8)); // below the box: the window

        // Another address is not ours: it is given back for Image to load as before.
        const QUrl web(QStringLiteral("https://example.invalid/bg.jpg"));
        QCOMPARE(DrawnPictures(nullptr).address(web, QSize(10, 10)), web);
    }

    // For the software renderer an opaque picture is held three bytes to a pixel, the very pixels the decoder
    // gave; a graphics card gets the decoder's form as it is, and a picture with transparency keeps its alpha.
    void heldInTheRenderersForm_data()
    {
        QTest::addColumn<QUrl>("source");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<bool>("opaque");
        QTest::newRow("the shipped background, at a window's size")
            << QUrl(QStringLiteral("qrc:/assets/images/bg.jpg")) << QSize(1280, 800) << true;
        QTest::newRow("an opaque PNG") << m_wide << QSize(400, 200) << true;
        QImage clear(64, 40, QImage::Format_ARGB32);
        clear.fill(qRgba(10, 200, 30, 90));
        const QString path = m_dir.filePath(QStringLiteral("clear.png"));
        QVERIFY(clear.save(path));
        QTest::newRow("a PNG with transparency") << QUrl::fromLocalFile(path) << QSize(64, 40) << false;
    }
    void heldInTheRenderersForm()
    {
        QFETCH(QUrl, source);
        QFETCH(QSize, box);
        QFETCH(bool, opaque);
        const QImage decoded = DrawnPictures::decode(source, box);
        QVERIFY(!decoded.isNull());
        QCOMPARE(decoded.hasAlphaChannel(), !opaque);

        const QImage software = UploadOnceTextureFactory::forRenderer(decoded, QSGRendererInterface::Software);
        // Tested both ways: an opaque picture must become RGB888, and one with transparency must
        // not.
        QCOMPARE(software.format() == QImage::Format_RGB888, opaque);
        // Images of different formats do not compare equal, so both are brought to ARGB32, leaving
        // only the pixel values to differ.
        QCOMPARE(software.convertToFormat(QImage::Format_ARGB32), decoded.convertToFormat(QImage::Format_ARGB32));
        for (const auto api : {QSGRendererInterface::OpenGL, QSGRendererInterface::Vulkan}) {
            const QImage card = UploadOnceTextureFactory::forRenderer(decoded, api);
            QCOMPARE(card.format(), decoded.format());
            QCOMPARE(card, decoded);
        }
    }

    // The decoded pixels are let go once the texture is made; a texture wanted again decodes the file again.
    void pixelsLetGoOnceUploaded()
    {
        DrawnPictureProvider provider;
        QSize size;
        // The caller owns the factory that requestTexture() returns.
        std::unique_ptr<QQuickTextureFactory> made(
            provider.requestTexture(idOf(DrawnPictures(nullptr).address(m_wide, QSize(400, 200))), &size, {}));
        auto *factory = dynamic_cast<UploadOnceTextureFactory *>(made.get());
        QVERIFY(factory);
        QCOMPARE(size, QSize(400, 250));
        QVERIFY(factory->holdsPixels());

        std::unique_ptr<QSGTexture> first(factory->createTexture(m_window.get()));
        QVERIFY(first);
        QCOMPARE(first->textureSize(), QSize(400, 250));
        QVERIFY(!factory->holdsPixels());
        // The size must still be known after the pixels have gone.
        QCOMPARE(factory->textureSize(), QSize(400, 250));

        const QImage again = factory->image();
        QCOMPARE(again.size(), QSize(400, 250));
        // The corners show that the whole 400 x 250 picture came back, uncropped. Asking for the
        // image must not make the factory hold pixels again, as the next check shows.
        QVERIFY(near(again.pixel(10, 10), 0xffd02020) && near(again.pixel(390, 240), 0xffe0e020));
        QVERIFY(!factory->holdsPixels());
        std::unique_ptr<QSGTexture> second(factory->createTexture(m_window.get()));
        QVERIFY(second);
        QCOMPARE(second->textureSize(), QSize(400, 250));
    }

    // What cannot or must not be decoded is refused, and the Image says so (its fallback then shows).
    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size"); // the file made this long (sparse) when > 0
        QTest::newRow("missing") << QByteArray() << qint64(0);
        QTest::newRow("not a picture") << QByteArray("plain words, no picture") << qint64(0);
        // The length is given because the bytes contain zeros; without it the array would end
        // after the eight-byte signature. What remains stops before the header's width and height.
        QTest::newRow("cut short") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << qint64(0);
        QTest::newRow("more pixels than allowed") << vorela::testing::hugePng(10000, 6000) << qint64(0);
        // One byte over the limit; refused() builds the content itself.
        QTest::newRow("larger than allowed") << QByteArray() << DeviceMedia::kPictureMaxBytes + 1;
    }
    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        // The "missing" row has neither bytes nor size, so no file is made.
        if (!bytes.isEmpty() || size > 0) {
            // Leaving this block closes the file, so everything is written out before decode()
            // reads it.
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            if (size > 0) {
                QBuffer png;
                png.open(QIODevice::WriteOnly);
                // The long file begins with a valid PNG, so its length is the only reason left to
                // refuse it.
                QVERIFY(quarters(QSize(8, 8)).save(&png, "PNG"));
                out.write(png.data());
                QVERIFY(out.resize(size));
            } else {
                out.write(bytes);
            }
        }
        QString error;
        QVERIFY(DrawnPictures::decode(QUrl::fromLocalFile(path), QSize(100, 100), &error).isNull());
        QVERIFY(!error.isEmpty());
        // Announced before the Image exists, because its loading is what raises the warning.
        vorela::testing::expectQmlWarning(QRegularExpression(QStringLiteral("Failed to get texture from provider")));
        auto item = image(QUrl::fromLocalFile(path), QSize(100, 100));
        QVERIFY(item);
        QTRY_COMPARE(item->property("status").toInt(), 3); // Image.Error
    }

    // Ids that were not made by DrawnPictures give nothing.
    void foreignIds()
    {
        DrawnPictureProvider provider;
        // From no id at all to one that is nearly right: no size, characters outside base64, a
        // well-formed id that carries a web address, and 10000 characters that decode to 7500 zero
        // bytes.
        for (const QString &id : {QString(), QStringLiteral("garbage"), QStringLiteral("10x10/***"),
                                  QStringLiteral("10x10/") + QString::fromLatin1(QByteArray("https://x/y").toBase64()),
                                  QStringLiteral("10x10/") + QString(10000, QLatin1Char('A'))}) {
            QSize size;
            std::unique_ptr<QQuickTextureFactory> factory(provider.requestTexture(id, &size, {}));
            // Cut to 40 characters so that the longest id does not flood the failure message.
            QVERIFY2(!factory, qPrintable(id.left(40)));
        }
    }
};

QTEST_MAIN(TestDrawnPictures)
#include "tst_drawn_pictures.moc"
