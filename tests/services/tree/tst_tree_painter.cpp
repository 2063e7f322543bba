#include "services/tree/tree_painter.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <limits>

using vorela::TreePainter;

namespace {

QImage render(double progress, double elapsed, QSize size = QSize(300, 300),
              QImage::Format format = QImage::Format_ARGB32_Premultiplied, QColor background = Qt::transparent)
{
    QImage image(size, format);
    image.fill(background);
    QPainter painter(&image);
    TreePainter(progress, elapsed).paint(painter, QSizeF(size));
    return image;
}

struct Census
{
    int cherryRed = 0;
    int petalPink = 0;
    int foliage = 0;   // green above the ground
    QRect solid;       // bounds of pixels at least half opaque
};

Census census(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    Census c;
    const int groundTop = static_cast<int>(image.height() * 0.85);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) < 128)
                continue;
            c.solid |= QRect(x, y, 1, 1);
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            if (r > 150 && g < 90 && b < 100)
                ++c.cherryRed;
            else if (r > 230 && g > 150 && b > 170)
                ++c.petalPink;
            else if (g > r + 40 && g > b && y < groundTop)
                ++c.foliage;
        }
    }
    return c;
}

} // namespace

class TestTreePainter : public QObject
{
    Q_OBJECT
private slots:
    void stages_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("foliage");
        QTest::addColumn<bool>("blossoms");
        QTest::addColumn<bool>("cherries");
        QTest::newRow("seed") << 0.0 << false << false << false;
        QTest::newRow("sapling: a few leaves, no crown") << 0.3 << false << false << false;
        QTest::newRow("green tree") << 0.5 << true << false << false;
        QTest::newRow("in blossom") << 0.8 << true << true << false;
        QTest::newRow("first cherries") << 0.9 << true << true << true;
        QTest::newRow("full") << 1.0 << true << true << true;
    }
    void stages()
    {
        QFETCH(double, progress);
        QFETCH(bool, foliage);
        QFETCH(bool, blossoms);
        QFETCH(bool, cherries);
        const Census c = census(render(progress, 1.5));
        const int area = 300 * 300;
        // The seedling's two sprout leaves are green too, but tiny.
        QVERIFY2((c.foliage > area / 50) == foliage, qPrintable(QString::number(c.foliage)));
        QVERIFY2((c.petalPink > 20) == blossoms, qPrintable(QString::number(c.petalPink)));
        QVERIFY2((c.cherryRed > 20) == cherries, qPrintable(QString::number(c.cherryRed)));
        // Standing on the ground in the middle of the box: the ground's ellipse ends at 0.99 of the height.
        QVERIFY2(std::abs(c.solid.center().x() - 150) <= 15, qPrintable(QString::number(c.solid.center().x())));
        QVERIFY(c.solid.bottom() >= 290 && c.solid.bottom() < 300);
        QVERIFY(c.solid.left() >= 15 && c.solid.right() <= 285);
    }

    void growsTaller()
    {
        int previousTop = 300;
        for (const double p : {0.0, 0.15, 0.3, 0.45, 0.6, 0.75}) {
            const int top = census(render(p, 0)).solid.top();
            QVERIFY2(top < previousTop, qPrintable(QStringLiteral("p %1: top %2").arg(p).arg(top)));
            previousTop = top;
        }
        // Half a trunk at 0.4 scale stands just above the ground; the grown crown reaches high.
        QVERIFY(census(render(0, 0)).solid.top() > 230);
        QVERIFY(census(render(1, 0)).solid.top() < 90);
    }

    void sameValuesSamePicture()
    {
        QCOMPARE(render(1.0, 3.25), render(1.0, 3.25));
        QCOMPARE(render(0.42, 0), render(0.42, 0));
        // The wind moves the picture, the sprout included.
        QVERIFY(render(1.0, 3.25) != render(1.0, 4.0));
        QVERIFY(render(0.0, 0.0) != render(0.0, 1.0));
    }

    void repaintTest()
    {
        QVERIFY(!TreePainter(0.5, 1).shouldRepaint(TreePainter(0.5, 9)));
        QVERIFY(TreePainter(0.5, 1).shouldRepaint(TreePainter(0.6, 1)));
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(TreePainter(nan, 1).shouldRepaint(TreePainter(nan, 1)));
    }

    // Values that are not numbers draw as the nearest sound picture.
    void unsoundValues()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QCOMPARE(render(nan, 0), render(0, 0));
        QCOMPARE(render(-3, 0), render(0, 0));
        QCOMPARE(render(7, 0), render(1, 0));
        QCOMPARE(render(1, inf), render(1, 0));
        QCOMPARE(render(1, nan), render(1, 0));
    }

    void oddSizes_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("draws"); // 0 nothing, 1 something, -1 either (only no crash)
        QTest::newRow("empty") << QSizeF(0, 0) << 0;
        QTest::newRow("no height") << QSizeF(200, 0) << 0;
        QTest::newRow("negative") << QSizeF(-20, 50) << 0;
        QTest::newRow("NaN") << QSizeF(std::numeric_limits<double>::quiet_NaN(), 50) << 0;
        QTest::newRow("one pixel") << QSizeF(1, 1) << 1;
        QTest::newRow("thin and tall") << QSizeF(3, 200) << 1;
        QTest::newRow("wide and flat") << QSizeF(200, 3) << 1;
        QTest::newRow("today strip") << QSizeF(200, 96) << 1;
        QTest::newRow("larger than the canvas") << QSizeF(400, 400) << 1;
        QTest::newRow("huge") << QSizeF(1e6, 1e6) << -1;
    }
    void oddSizes()
    {
        QFETCH(QSizeF, size);
        QFETCH(int, draws);
        for (const double p : {0.0, 0.5, 1.0}) {
            QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            TreePainter(p, 2).paint(painter, size);
            painter.end();
            bool touched = false;
            for (int y = 0; y < image.height() && !touched; ++y) {
                for (int x = 0; x < image.width() && !touched; ++x)
                    touched = image.pixel(x, y) != 0;
            }
            if (draws >= 0)
                QCOMPARE(touched, draws == 1);
        }
    }

    // On a small canvas the foot keeps its least size of 14 by 5 pixels.
    void smallCanvasKeepsFoot()
    {
        const QImage image = render(0, 0, QSize(40, 40), QImage::Format_ARGB32);
        // The foot's centre is 2 pixels below the base at (20, 36).
        int footWidth = 0;
        for (int x = 0; x < 40; ++x) {
            const QColor c = image.pixelColor(x, 38);
            footWidth += std::abs(c.red() - 0x3B) < 12 && std::abs(c.green() - 0x2A) < 12 && std::abs(c.blue() - 0x1E) < 12;
        }
        QVERIFY2(footWidth >= 11 && footWidth <= 15, qPrintable(QString::number(footWidth)));
    }

    // Shapes blended straight into the pixels look like the painter's own: the same picture but for a
    // little at the antialiased rims. A shape drawn out of place, too large or in the wrong colour gives
    // hundreds of pixels far apart.
    void fastPathMatchesPainter_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("scale");
        QTest::newRow("full") << 1.0 << QSize(300, 300) << 1.0;
        QTest::newRow("green, sprout gone") << 0.5 << QSize(300, 300) << 1.0;
        QTest::newRow("seedling") << 0.0 << QSize(300, 300) << 1.0;
        QTest::newRow("first cherries, dense screen") << 0.9 << QSize(200, 200) << 2.0;
        QTest::newRow("today strip") << 1.0 << QSize(240, 96) << 1.0;
    }
    void fastPathMatchesPainter()
    {
        QFETCH(double, progress);
        QFETCH(QSize, size);
        QFETCH(double, scale);
        const auto draw = [&](QImage::Format format) {
            QImage image(size * scale, format);
            image.fill(Qt::black);
            QPainter painter(&image);
            painter.scale(scale, scale);
            TreePainter(progress, 2).paint(painter, QSizeF(size));
            return image;
        };
        const QImage fast = draw(QImage::Format_ARGB32_Premultiplied);
        const QImage painted = draw(QImage::Format_RGB32);
        qint64 total = 0;
        int far = 0;
        for (int y = 0; y < fast.height(); ++y) {
            for (int x = 0; x < fast.width(); ++x) {
                const QRgb a = fast.pixel(x, y), b = painted.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
                total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
                far += d > 64;
            }
        }
        const qint64 pixels = qint64(fast.width()) * fast.height();
        const double mean = static_cast<double>(total) / (pixels * 3);
        QVERIFY2(mean < 1.0, qPrintable(QString::number(mean)));
        QVERIFY2(far < pixels / 2000, qPrintable(QStringLiteral("%1 pixels far apart").arg(far)));
    }

    // The still backdrop is drawn once and kept; a kept one must never stand in for another growth, size or
    // placement. Each picture must be the one drawn with nothing kept, whatever was painted before it.
    void keptBackdropFollowsGrowthSizeAndPlacement()
    {
        struct Case
        {
            double progress;
            QSize size;
            QPointF offset;
            double scale;
        };
        const Case cases[] = {{1.0, {300, 300}, {0, 0}, 1}, {0.5, {300, 300}, {0, 0}, 1}, {0.05, {300, 300}, {0, 0}, 1},
                              {1.0, {200, 96}, {0, 0}, 1},  {1.0, {300, 300}, {0.5, 0.25}, 1},
                              {1.0, {150, 150}, {0, 0}, 2}};
        const auto draw = [](const Case &c) {
            QImage image(310, 310, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.translate(c.offset);
            painter.scale(c.scale, c.scale);
            TreePainter(c.progress, 1.25).paint(painter, QSizeF(c.size));
            return image;
        };
        std::vector<QImage> fresh;
        for (const Case &c : cases) {
            TreePainter::dropCachedBackdrops();
            fresh.push_back(draw(c));
        }
        // Every order of two: the second drawn right after the first, then the first again.
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            for (std::size_t j = 0; j < std::size(cases); ++j) {
                TreePainter::dropCachedBackdrops();
                draw(cases[i]);
                QVERIFY2(draw(cases[j]) == fresh[j], qPrintable(QStringLiteral("%1 after %2").arg(j).arg(i)));
                QVERIFY2(draw(cases[i]) == fresh[i], qPrintable(QStringLiteral("%1 again after %2").arg(i).arg(j)));
            }
        }
        // The backdrop is really there: the glow tints the corner of the full tree's box, and a grown tree's
        // glow is stronger than a seedling's.
        QVERIFY(qAlpha(fresh[0].pixel(150, 20)) > 0);
        QVERIFY(qAlpha(fresh[0].pixel(60, 150)) > qAlpha(fresh[2].pixel(60, 150)));
    }

    void leavesPainterAsFound()
    {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.translate(5, 7);
        painter.setPen(QPen(Qt::red, 3));
        painter.setBrush(Qt::blue);
        painter.setRenderHint(QPainter::Antialiasing, false);
        TreePainter(1, 1).paint(painter, QSizeF(90, 90));
        QCOMPARE(painter.transform(), QTransform::fromTranslate(5, 7));
        QCOMPARE(painter.pen(), QPen(Qt::red, 3));
        QCOMPARE(painter.brush(), QBrush(Qt::blue));
        QVERIFY(!painter.testRenderHint(QPainter::Antialiasing));
    }
};

QTEST_GUILESS_MAIN(TestTreePainter)
#include "tst_tree_painter.moc"
