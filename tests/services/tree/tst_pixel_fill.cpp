/*
 * These tests draw discs twice, once blended straight into the image's pixels and once through
 * QPainter, and require nearly equal pictures. drawBoth() prepares a painter for each image,
 * builds a PixelFill on it and runs the same drawing code; compare() then measures how far the two
 * results lie apart. Further tests check that clipped discs stay inside the clip, and that an
 * unsuitable image format or a rotation hands the work to the painter.
 */
#include "services/tree/pixel_fill.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using vorela::PixelFill;

namespace {

struct Comparison
{
    // The largest gap found in a single channel, from 0 to 255; it catches one badly wrong pixel.
    int maxChannelDifference = 0;
    // The average over the pixels of each one's worst channel gap; it catches a slight error
    // spread over the whole picture.
    double meanDifference = 0;
};

// Both images must have the same size, because the rows and columns of the first are used to read
// the second.
Comparison compare(const QImage &a, const QImage &b)
{
    Comparison result;
    qint64 total = 0;
    // A common format gives both images the same channel order in memory, so an RGBA8888 picture
    // can be read as QRgb too. Staying premultiplied avoids the rounding that undoing it would add
    // at low alpha.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d = std::max({std::abs(qAlpha(p[col]) - qAlpha(q[col])), std::abs(qRed(p[col]) - qRed(q[col])),
                                    std::abs(qGreen(p[col]) - qGreen(q[col])), std::abs(qBlue(p[col]) - qBlue(q[col]))});
            result.maxChannelDifference = std::max(result.maxChannelDifference, d);
            total += d;
        }
    }
    result.meanDifference = static_cast<double>(total) / (x.width() * x.height());
    return result;
}

// Draws the same discs once straight into the pixels and once through the painter.
void drawBoth(QImage &direct, QImage &painted, const std::function<void(QPainter &)> &setUp,
              const std::function<void(PixelFill &)> &draw, bool expectDirect = true)
{
    for (QImage *image : {&direct, &painted}) {
        // The painter lives for one pass of the loop and ends before the images are compared. The
        // fill is declared after it and so is destroyed first.
        QPainter painter(image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The painter must be set up before the fill is built, as its transform helps to decide
        // whether the direct path is used.
        setUp(painter);
        PixelFill fill(painter, image == &direct);
        // By default a failed QCOMPARE returns from this helper only, so the calling test still
        // goes on to its own comparisons.
        QCOMPARE(fill.isDirect(), image == &direct && expectDirect);
        draw(fill);
    }
}

} // namespace

class TestPixelFill : public QObject
{
    Q_OBJECT
private slots:
    void matchesPainter_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("background");
        const QColor leaf(5, 150, 105);
        QTest::newRow("opaque on clear") << int(QImage::Format_ARGB32_Premultiplied) << 1.0 << 1.0 << leaf << QColor(Qt::transparent);
        QTest::newRow("translucent on clear") << int(QImage::Format_ARGB32_Premultiplied) << 1.0 << 1.0 << QColor(5, 150, 105, 235) << QColor(Qt::transparent);
        QTest::newRow("translucent on colour") << int(QImage::Format_ARGB32_Premultiplied) << 1.0 << 1.0 << QColor(251, 207, 232, 100) << QColor(20, 30, 40);
        QTest::newRow("rgba order") << int(QImage::Format_RGBA8888_Premultiplied) << 1.0 << 1.0 << QColor(239, 68, 68, 200) << QColor(20, 30, 40);
        QTest::newRow("scaled for a dense screen") << int(QImage::Format_ARGB32_Premultiplied) << 1.5 << 1.0 << QColor(5, 150, 105, 240) << QColor(Qt::white);
        QTest::newRow("painter opacity") << int(QImage::Format_ARGB32_Premultiplied) << 1.0 << 0.5 << leaf << QColor(Qt::white);
    }
    void matchesPainter()
    {
        QFETCH(int, format);
        QFETCH(double, scale);
        QFETCH(double, opacity);
        QFETCH(QColor, colour);
        QFETCH(QColor, background);
        QImage direct(160, 120, QImage::Format(format));
        direct.fill(background);
        // Copying after the fill gives both passes the same background to blend over.
        QImage painted = direct.copy();
        drawBoth(direct, painted,
                 [&](QPainter &p) {
                     // The fractional shift puts disc centres off the pixel grid, so partly
                     // covered edges are compared too.
                     p.translate(3.25, -2.5);
                     p.scale(scale, scale);
                     p.setOpacity(opacity);
                 },
                 [&](PixelFill &fill) {
                     // Radii run from 1.6 to 26.9 and the discs overlap, so blends over earlier
                     // discs are tested. At scale 1.5 the last centre lands near (156, 104) and
                     // its disc runs past the right and bottom of the 160 by 120 image.
                     for (int i = 0; i < 12; ++i)
                         fill.disc(QPointF(10 + i * 8.37, 15 + i * 5.11), 1.6 + i * 2.3, colour);
                 });
        const Comparison c = compare(direct, painted);
        // Edge pixels are covered a little differently (up to about a fifth of a pixel) and blends round
        // differently; a disc half a pixel off or a channel out of place is far beyond this.
        QVERIFY2(c.maxChannelDifference <= 56, qPrintable(QString::number(c.maxChannelDifference)));
        QVERIFY2(c.meanDifference < 0.6, qPrintable(QString::number(c.meanDifference)));
        // The colour lands in the right channels, within rounding.
        const QPoint centre = QTransform().translate(3.25, -2.5).scale(scale, scale).map(QPointF(10 + 11 * 8.37, 15 + 11 * 5.11)).toPoint();
        // The sampled point is the centre of the last disc, drawn on top. At scale 1 that is (105,
        // 69), far inside the radius of 26.9, so edge coverage plays no part and the tolerance can
        // be as tight as 2.
        const QRgb mine = direct.pixel(centre);
        const QRgb theirs = painted.pixel(centre);
        QVERIFY2(std::abs(qRed(mine) - qRed(theirs)) <= 2 && std::abs(qGreen(mine) - qGreen(theirs)) <= 2
                     && std::abs(qBlue(mine) - qBlue(theirs)) <= 2 && std::abs(qAlpha(mine) - qAlpha(theirs)) <= 2,
                 qPrintable(QStringLiteral("%1 against %2").arg(mine, 8, 16).arg(theirs, 8, 16)));
    }

    // Discs that reach past the image or the clip touch nothing outside them.
    void staysInsideImageAndClip()
    {
        QImage direct(64, 48, QImage::Format_ARGB32_Premultiplied);
        direct.fill(Qt::transparent);
        QImage painted = direct.copy();
        // This covers x from 10 to 39 and y from 8 to 27.
        const QRect clip(10, 8, 30, 20);
        drawBoth(direct, painted, [&](QPainter &p) { p.setClipRect(clip); },
                 [](PixelFill &fill) {
                     // This disc passes the clip on all four sides.
                     fill.disc(QPointF(20, 20), 25, QColor(200, 30, 30, 180));
                     // It ends at 7 in both directions and so misses the clip altogether.
                     fill.disc(QPointF(-5, -5), 12, QColor(30, 30, 200));
                     // The centre lies outside the image, yet the disc just reaches the clip's
                     // lower right corner.
                     fill.disc(QPointF(70, 50), 40, QColor(30, 200, 30, 90));
                 });
        for (int y = 0; y < direct.height(); ++y) {
            for (int x = 0; x < direct.width(); ++x) {
                if (!clip.contains(x, y))
                    QCOMPARE(direct.pixel(x, y), 0u);
            }
        }
        QVERIFY(compare(direct, painted).maxChannelDifference <= 56);
    }

    // Where the fast path cannot be used, the painter draws the discs.
    void fallsBackToPainter_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("rotate");
        QTest::newRow("RGB32 image") << int(QImage::Format_RGB32) << false;
        QTest::newRow("rotated") << int(QImage::Format_ARGB32_Premultiplied) << true;
    }
    void fallsBackToPainter()
    {
        QFETCH(int, format);
        QFETCH(bool, rotate);
        QImage image(40, 40, QImage::Format(format));
        image.fill(Qt::black);
        {
            // The block ends the painter before the pixel is read below.
            QPainter painter(&image);
            if (rotate)
                painter.rotate(10);
            // The second argument is left at its default, so the format or the rotation alone
            // turns the direct path off.
            PixelFill fill(painter);
            QVERIFY(!fill.isDirect());
            fill.disc(QPointF(20, 20), 8, QColor(Qt::white));
        }
        // With the 10 degree rotation the centre moves to about (16.2, 23.2). That is some 5
        // pixels away, within the radius of 8, so this pixel is fully covered in both rows.
        QCOMPARE(image.pixelColor(20, 20), QColor(Qt::white));
    }
};

QTEST_GUILESS_MAIN(TestPixelFill)
#include "tst_pixel_fill.moc"
