/*
 * Shows a RoundedImage QML item in a real window and checks what it decodes, how it is cropped and
 * cut, and what it refuses to load. Each test writes or serves a picture, builds the item through
 * make(), waits for ready(), then compares decodedSize() with coverSize() or looks at pixels of
 * the grabbed window. The test pictures have four coloured quarters and the window is black, so a
 * single pixel tells which part of the picture, or none, is there. Network cases run against a
 * local server, including an answer that never ends.
 */
#include "app/rounded_picture.h"

#include "qml_warning_guard.h"
#include "test_http_server.h"
#include "screen_rig.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QTimer>
#include <QtTest>

#include <memory>

// Links the statically built QML module in, so that the import in make() can be resolved. The
// macro has to stand outside any namespace.
Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using vorela::RoundedPicture;
using vorela::test::TestHttpServer;

namespace {

// A picture of four coloured quarters, so that a crop, a stretch or a turn shows.
QImage quarters(QSize size)
{
    // Clockwise from the top left: red, green, yellow, blue.
    QImage image(size, QImage::Format_RGB32);
    // Integer halves: with an odd size the right and bottom quarters would be one pixel larger.
    const int w = size.width() / 2, h = size.height() / 2;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, y < h ? (x < w ? 0xffd02020 : 0xff20d020) : (x < w ? 0xff2020d0 : 0xffe0e020));
    }
    return image;
}

// Compares each channel by itself and ignores alpha. The default of 40 absorbs smoothing from
// scaling yet keeps the quarters apart: red and green differ by 176 in two channels. Checks for
// the black background pass 8 instead.
bool near(QRgb a, QRgb b, int tolerance = 40)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

class TestRoundedPicture : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    // A fresh window for each test run, made in init() and dropped in cleanup(). A test's picture
    // is a local variable, so it is gone before its window.
    std::unique_ptr<QQuickWindow> m_window;
    QTemporaryDir m_dir;

    // The properties are pasted into QML source as they are, so string values need their own
    // quotes. Returns null after printing the errors; callers check that first.
    std::unique_ptr<RoundedPicture> make(const QByteArray &properties)
    {
        QQmlComponent component(&m_engine);
        // The empty URL gives the component no base address, so a relative picture source would
        // have nothing to resolve against.
        component.setData("import Vorela\nRoundedImage { " + properties + " }", QUrl());
        auto *picture = qobject_cast<RoundedPicture *>(component.create());
        if (!picture) {
            qWarning() << component.errors();
            return nullptr;
        }
        // Sets the visual parent only, which puts the item in the scene that grabWindow() draws.
        // Ownership stays with the returned unique_ptr.
        picture->setParentItem(m_window->contentItem());
        return std::unique_ptr<RoundedPicture>(picture);
    }

    // Returns a URL string, ready to paste into a QML source property. The suffix of the name
    // picks the format; PNG keeps the colours exact.
    QString file(const QString &name, const QImage &image)
    {
        const QString path = m_dir.filePath(name);
        image.save(path);
        return QUrl::fromLocalFile(path).toString();
    }

private slots:
    void initTestCase()
    {
        vorela::testing::prepareQuickTests();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
    }

    void init()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(400, 300);
        // Black is what the corner and unreadable-picture checks expect to see where no picture is
        // drawn.
        m_window->setColor(Qt::black);
        m_window->show();
        // Before the window is exposed there may be nothing rendered to grab.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void coverSize_data()
    {
        QTest::addColumn<QSize>("full");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QSize>("decoded");
        // The larger of the two ratios wins, so the box is fully covered: 80/1600 is 0.05 and
        // 80/1000 is 0.08, and 0.08 gives 128 by 80.
        QTest::newRow("wide picture, square box: the height fits") << QSize(1600, 1000) << QSizeF(80, 80) << QSize(128, 80);
        // Here the width decides: 200/1000 is 0.2 against 100/3000, giving 200 by 600, of which
        // the box shows a part.
        QTest::newRow("tall picture, wide box: the width fits") << QSize(1000, 3000) << QSizeF(200, 100) << QSize(200, 600);
        QTest::newRow("same proportions") << QSize(2560, 1600) << QSizeF(256, 160) << QSize(256, 160);
        // Never decoded larger than the file: the ratio would be about 3.4, but 64 by 64 stays.
        QTest::newRow("smaller than the box: as it is") << QSize(64, 64) << QSizeF(220, 220) << QSize(64, 64);
        // One side of zero is enough for "no box"; the result is the invalid default QSize, not a
        // zero size.
        QTest::newRow("no box yet") << QSize(64, 64) << QSizeF(0, 40) << QSize();
        QTest::newRow("no picture") << QSize() << QSizeF(40, 40) << QSize();
    }
    void coverSize()
    {
        QFETCH(QSize, full);
        QFETCH(QSizeF, box);
        QFETCH(QSize, decoded);
        QCOMPARE(RoundedPicture::coverSize(full, box), decoded);
    }

    // A large picture is decoded at the box's size, cropped to cover (not stretched) and cut to a circle;
    // when the box grows it is decoded again, larger.
    void decodesAtShownSizeCroppedAndRound()
    {
        const QString source = file(QStringLiteral("wide.png"), quarters(QSize(1600, 1000)));
        auto picture = make("width: 100; height: 100; circle: true; source: \"" + source.toUtf8() + "\"");
        QVERIFY(picture);
        // The decoded size is counted in device pixels. For the 100 by 100 box that is 160 by 100
        // at ratio 1 and 320 by 200 at ratio 2.
        const qreal ratio = m_window->effectiveDevicePixelRatio();
        QTRY_VERIFY(picture->ready());
        QCOMPARE(picture->decodedSize(), RoundedPicture::coverSize(QSize(1600, 1000), QSizeF(100, 100) * ratio));

        QTRY_VERIFY(!m_window->grabWindow().isNull());
        // Scaled back to the window's logical size, so pixel positions equal item coordinates on
        // any screen ratio.
        const QImage shot = m_window->grabWindow().scaled(m_window->size());
        // Cropped, not stretched: the quarters meet in the middle, each quadrant holds its own colour.
        QVERIFY(near(shot.pixel(30, 30), 0xffd02020));
        // At ratio 1 the 160 wide picture loses 30 on each side, which moves its colour border
        // from 80 to 50. A crop that kept the left edge would still show red here.
        QVERIFY(near(shot.pixel(70, 30), 0xff20d020));
        QVERIFY(near(shot.pixel(30, 70), 0xff2020d0));
        QVERIFY(near(shot.pixel(70, 70), 0xffe0e020));
        // Round: the corners of the box show what lies behind.
        QVERIFY(near(shot.pixel(2, 2), 0xff000000, 8));
        // About 67 from the centre of a circle with radius 50, so well outside it.
        QVERIFY(near(shot.pixel(97, 97), 0xff000000, 8));

        // The height now decides: 200/1000 is 0.2, so at ratio 1 the new size is 320 by 200.
        picture->setSize(QSizeF(300, 200));
        QTRY_COMPARE(picture->decodedSize(), RoundedPicture::coverSize(QSize(1600, 1000), QSizeF(300, 200) * ratio));
        // A new source drops the old picture at once.
        picture->setSource(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing.png"))));
        // Checked without waiting: ready() must already be false when setSource() returns, before
        // the missing file has been looked for.
        QVERIFY(!picture->ready());
    }

    void roundedCorners()
    {
        const QString source = file(QStringLiteral("square.png"), quarters(QSize(64, 64)));
        auto picture = make("width: 120; height: 120; cornerRadius: 30; source: \"" + source.toUtf8() + "\"");
        QVERIFY(picture);
        QTRY_VERIFY(picture->ready());
        // The 64 by 64 file is smaller than the box, so it is decoded as it is and enlarged only
        // when drawn.
        QCOMPARE(picture->decodedSize(), QSize(64, 64));
        // The straight top edge between the rounded corners is picture.
        QTRY_VERIFY(near(m_window->grabWindow().scaled(m_window->size()).pixel(45, 1), 0xffd02020));
        const QImage shot = m_window->grabWindow().scaled(m_window->size());
        // The corner's arc has its centre at (30, 30) and radius 30. This point lies about 40 away
        // and is cut off, while (20, 20), about 14 away, is picture.
        QVERIFY(near(shot.pixel(2, 2), 0xff000000, 8));
        QVERIFY(near(shot.pixel(117, 2), 0xff000000, 8));
        QVERIFY(near(shot.pixel(20, 20), 0xffd02020));
    }

    // What cannot be read shows nothing and breaks nothing.
    void unreadableSources_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("nothing-here.png");
        QTest::newRow("not a picture") << QByteArray("plain words, no picture") << QStringLiteral("words.png");
        // The length is given because the bytes contain zeros, at which the constructor would
        // otherwise stop. The data ends right after the name of the first PNG chunk.
        QTest::newRow("cut short") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << QStringLiteral("cut.png");
    }
    void unreadableSources()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        // Empty bytes mean that no file is written, which makes the "missing" row.
        if (!bytes.isEmpty()) {
            QFile out(m_dir.filePath(name));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        auto picture = make("width: 48; height: 48; circle: true; source: \""
                            + QUrl::fromLocalFile(m_dir.filePath(name)).toString().toUtf8() + "\"");
        QVERIFY(picture);
        // A load that fails gives nothing to wait for, and ready() starts out false, so a fixed
        // time lets the attempt run its course first.
        QTest::qWait(200);
        QVERIFY(!picture->ready());
        QVERIFY(near(m_window->grabWindow().scaled(m_window->size()).pixel(24, 24), 0xff000000, 8));
    }

    // A network picture comes through the engine's network access, decoded at the shown size; one that
    // announces or sends more than the limit is refused.
    void networkPictures()
    {
        TestHttpServer server;
        QVERIFY(server.port() != 0);
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            quarters(QSize(800, 800)).save(&buffer, "PNG");
        }
        // Just over the limit, by 1024 bytes.
        const QByteArray huge(RoundedPicture::maxBytes + 1024, 'x');
        server.setHandler([&](const TestHttpServer::Request &request, const TestHttpServer::ExchangePtr &exchange) {
            if (request.path == "/avatar.png")
                exchange->reply(200, png, {}, "image/png");
            else
                exchange->reply(200, huge, {}, "image/png");
        });
        auto picture = make("width: 40; height: 40; circle: true; source: \"" + server.url(QStringLiteral("/avatar.png")).toUtf8() + "\"");
        QVERIFY(picture);
        QTRY_VERIFY(picture->ready());
        const qreal ratio = m_window->effectiveDevicePixelRatio();
        QCOMPARE(picture->decodedSize(), RoundedPicture::coverSize(QSize(800, 800), QSizeF(40, 40) * ratio));

        // Starts from a picture that is ready, so the old one must go and the refused one must not
        // take its place.
        picture->setSource(QUrl(server.url(QStringLiteral("/huge.png"))));
        QTest::qWait(500);
        QVERIFY(!picture->ready());
    }

    void endlessAnswerStopsNearTheLimit()
    {
        // An address that answers without end, as fast as it is read: the transfer stops near the limit, not
        // once the network has read far ahead of it.
        TestHttpServer server;
        TestHttpServer::ExchangePtr open;
        qint64 sent = 0;
        bool ended = false;
        QTimer feed;
        const QByteArray piece(64 * 1024, 'x');
        QObject::connect(&feed, &QTimer::timeout, &feed, [&] {
            // Before the request arrives open is null and ended stays false. Once the exchange
            // exists but is closed, the reader has stopped, and ended becomes true.
            if (!open || !open->isOpen()) {
                ended = open != nullptr;
                return;
            }
            // Tops the unsent data up to 128 KiB and no further, so sent grows only as fast as the
            // other side reads.
            while (open->unsentBytes() < 2 * piece.size()) {
                open->sendChunk(piece);
                sent += piece.size();
            }
        });
        server.setHandler([&](const TestHttpServer::Request &, const TestHttpServer::ExchangePtr &exchange) {
            // Keeps the exchange alive after the handler returns, so the timer can go on feeding
            // it.
            open = exchange;
            exchange->beginStream(200, "image/png");
            feed.start(1);
        });
        auto picture = make("width: 40; height: 40; source: \"" + server.url(QStringLiteral("/endless.png")).toUtf8() + "\"");
        QVERIFY(picture);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 20000);
        // What has left the server's own queue. It includes bytes still in network buffers that
        // the picture has not read, hence the extra 1 MiB allowed below.
        const qint64 taken = sent - open->unsentBytes();
        QVERIFY2(taken <= RoundedPicture::maxBytes + 1024 * 1024, qPrintable(QString::number(taken)));
        QVERIFY(!picture->ready());
    }
};

// Unlike a core-only test main, this sets up a GUI application, which QQuickWindow needs.
QTEST_MAIN(TestRoundedPicture)
#include "tst_rounded_picture.moc"
