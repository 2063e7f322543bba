// Draws the program's own pictures: the logo, the default background, the tray icon and the desktop-menu icon.
// Built and run by scripts/make_images; the results are committed, so a normal build never runs this.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtEndian>

#include <cstdio>

namespace {

const QColor accent(0x0C, 0xA6, 0x78);
const QColor deepGreen(0x06, 0x4E, 0x3B);
const QColor paleGreen(0xA7, 0xF3, 0xD0);

// A sprout with two leaves rising from a small arc of ground, in a square box.
void paintSprout(QPainter &p, const QRectF &box, const QColor &ink)
{
    // Both axes scale by the width alone, so the drawing ignores the box's height and only fits a
    // square. For the 256 logo the box starts at (30.72, 25.6) with s = 194.56, and at(0.5, 0.80)
    // lands on (128, 181.25).
    const double s = box.width();
    auto at = [&](double x, double y) { return QPointF(box.left() + x * s, box.top() + y * s); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Pen widths are fractions of s as well, so the stem keeps its proportion to the leaves: about
    // 0.8 px in a 16 px badge, about 13.6 px in the 256 logo.
    QPen stem(ink, s * 0.07, Qt::SolidLine, Qt::RoundCap);
    p.setPen(stem);
    QPainterPath stemPath(at(0.5, 0.80));
    stemPath.cubicTo(at(0.50, 0.65), at(0.49, 0.52), at(0.52, 0.40));
    p.drawPath(stemPath);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    QPainterPath right(at(0.52, 0.46));
    right.cubicTo(at(0.58, 0.24), at(0.76, 0.16), at(0.86, 0.18));
    right.cubicTo(at(0.86, 0.34), at(0.72, 0.50), at(0.52, 0.46));
    p.drawPath(right);
    QPainterPath left(at(0.49, 0.60));
    left.cubicTo(at(0.40, 0.42), at(0.24, 0.38), at(0.14, 0.42));
    left.cubicTo(at(0.18, 0.58), at(0.32, 0.66), at(0.49, 0.60));
    p.drawPath(left);
    QPen ground(ink, s * 0.06, Qt::SolidLine, Qt::RoundCap);
    p.setPen(ground);
    // drawPath fills an open path as if it were closed, so with the leaf brush still set the
    // ground line would become a solid sliver.
    p.setBrush(Qt::NoBrush);
    QPainterPath arc(at(0.26, 0.84));
    arc.quadTo(at(0.5, 0.76), at(0.74, 0.84));
    p.drawPath(arc);
    p.restore();
}

QImage logo(int size)
{
    // Pixels start uninitialised and the format has no alpha, which suits a JPEG; the gradient
    // below has to cover the whole rectangle.
    QImage img(size, size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, size, size);
    g.setColorAt(0, accent);
    g.setColorAt(1, deepGreen);
    p.fillRect(img.rect(), g);
    QRadialGradient glow(QPointF(size * 0.3, size * 0.25), size * 0.6);
    glow.setColorAt(0, QColor(255, 255, 255, 60));
    // Fades to the same white at zero alpha. The last stop also applies beyond the radius, so the
    // far corner keeps the plain gradient.
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), glow);
    paintSprout(p, QRectF(size * 0.12, size * 0.1, size * 0.76, size * 0.76), QColor(0xF3, 0xF4, 0xF6));
    return img;
}

// The round badge of the tray and the rounded square of the desktop menu, on transparency.
QImage badge(int size, bool round)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // The shape leaves the corners unpainted, and without this clear they would show whatever the
    // new image's memory held.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size, size);
    g.setColorAt(0, accent);
    g.setColorAt(1, deepGreen);
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    // Half a pixel of margin keeps the antialiased edge inside the image: a 16 px badge spans 0.5
    // to 15.5.
    const QRectF r(0.5, 0.5, size - 1.0, size - 1.0);
    if (round)
        p.drawEllipse(r);
    else
        p.drawRoundedRect(r, size * 0.22, size * 0.22);
    const double inset = round ? 0.14 : 0.12;
    // The sprout sits 2% above centre. For a round 64 px badge the box starts at (8.96, 7.68) and
    // is 46.08 wide.
    paintSprout(p, QRectF(size * inset, size * (inset - 0.02), size * (1 - 2 * inset), size * (1 - 2 * inset)),
                Qt::white);
    return img;
}

QImage background(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient base(0, 0, 0, h);
    base.setColorAt(0, QColor(0x07, 0x0B, 0x14));
    base.setColorAt(1, QColor(0x03, 0x07, 0x12));
    p.fillRect(img.rect(), base);
    // The centre is given in fractions of width and height but the radius in fractions of the
    // width only, so the glow stays a circle: the first one, at 1600x1000, is centred on (288,
    // 220) with radius 720. The colour is taken by value because its alpha is set to zero for the
    // outer stop.
    auto glow = [&](double x, double y, double radius, QColor c) {
        QRadialGradient g(QPointF(x * w, y * h), radius * w);
        g.setColorAt(0, c);
        c.setAlpha(0);
        g.setColorAt(1, c);
        p.fillRect(img.rect(), g);
    };
    glow(0.18, 0.22, 0.45, QColor(0x0C, 0xA6, 0x78, 70));
    glow(0.85, 0.80, 0.50, QColor(0x06, 0x5F, 0x46, 90));
    glow(0.62, 0.12, 0.30, QColor(0x34, 0xD3, 0x99, 30));
    // A scatter of faint leaves, the same every run.
    QRandomGenerator rng(1403);
    // Leaves share one random sequence, drawn in the order x, y, length, alpha, angle. Adding,
    // removing or reordering a draw changes every leaf after it.
    for (int i = 0; i < 38; ++i) {
        const double x = rng.bounded(double(w));
        const double y = rng.bounded(double(h));
        // Upper bounds are exclusive: lengths run from 30 to just under 120, and the alpha below
        // from 10 to 27 out of 255.
        const double s = 30 + rng.bounded(90.0);
        QColor leaf = i % 3 == 0 ? paleGreen : accent;
        leaf.setAlpha(10 + rng.bounded(18));
        p.save();
        p.translate(x, y);
        // Rotating after the translation turns the leaf about its own base at (x, y) rather than
        // about the image's corner.
        p.rotate(rng.bounded(360.0));
        QPainterPath path(QPointF(0, 0));
        path.cubicTo(QPointF(s * 0.3, -s * 0.35), QPointF(s * 0.75, -s * 0.3), QPointF(s, 0));
        path.cubicTo(QPointF(s * 0.75, s * 0.3), QPointF(s * 0.3, s * 0.35), QPointF(0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(leaf);
        p.drawPath(path);
        p.restore();
    }
    return img;
}

// Qt writes one picture per .ico; the tray icon carries several sizes, so the single-picture files are
// joined into one directory here (the format is a 6-byte header, 16-byte entries, then the pictures).
QByteArray multiSizeIco(const QList<int> &sizes)
{
    QList<QByteArray> entries;
    QList<QByteArray> bodies;
    for (int size : sizes) {
        QByteArray one;
        QBuffer buffer(&one);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "ico");
        // One failed size abandons the whole icon; the empty result is how main learns of it.
        if (!writer.write(badge(size, true).convertToFormat(QImage::Format_ARGB32))) {
            std::fprintf(stderr, "make_images: cannot write ico: %s\n", qPrintable(writer.errorString()));
            return {};
        }
        // The only entry follows the 6-byte header; its bytes 8 to 11 hold the picture's length
        // and bytes 12 to 15 its offset in that file.
        const quint32 length = qFromLittleEndian<quint32>(one.constData() + 6 + 8);
        const quint32 offset = qFromLittleEndian<quint32>(one.constData() + 6 + 12);
        entries.append(one.mid(6, 16));
        bodies.append(one.mid(offset, length));
    }
    QByteArray out;
    // Both writers emit little-endian bytes whatever the host's byte order, as the format
    // requires.
    auto put16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    auto put32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    put16(0);
    put16(1);
    put16(quint16(entries.size()));
    // Pictures begin after the header and all entries: five sizes give 6 + 16 * 5 = 86.
    quint32 offset = 6 + 16 * quint32(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        // The first 8 bytes (dimensions and colour layout) stay valid, but the old offset pointed
        // into the single-picture file and must be replaced. If the first picture took 1000 bytes,
        // the second entry would get offset 1086.
        out.append(entries[i].left(8));
        put32(quint32(bodies[i].size()));
        put32(offset);
        offset += quint32(bodies[i].size());
    }
    // Must follow the order of the entries, since their offsets were summed in that order.
    for (const QByteArray &body : bodies)
        out.append(body);
    return out;
}

bool save(const QImage &img, const QString &path, int quality = -1)
{
    // With a null format Qt picks the encoder from the path's suffix; quality -1 means the
    // encoder's default.
    if (!img.save(path, nullptr, quality)) {
        std::fprintf(stderr, "make_images: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("make_images: %s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_images <project folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // Saving an image doesn't create folders, so both must exist before the first save.
    root.mkpath(QStringLiteral("assets/images"));
    root.mkpath(QStringLiteral("packaging/linux"));
    bool ok = save(logo(256), root.filePath(QStringLiteral("assets/images/logo.jpg")), 90);
    // The save stands before "&& ok" so that it runs even after an earlier failure, while ok stays
    // false once any save failed.
    ok = save(background(1600, 1000), root.filePath(QStringLiteral("assets/images/bg.jpg")), 80) && ok;
    ok = save(badge(256, false), root.filePath(QStringLiteral("packaging/linux/vorela.png"))) && ok;
    const QByteArray ico = multiSizeIco({16, 24, 32, 48, 64});
    QFile icoFile(root.filePath(QStringLiteral("assets/images/tray_icon.ico")));
    // The empty check comes first because opening for writing truncates: a failed build of the
    // icon leaves the existing file alone. A short write counts as failure too.
    if (ico.isEmpty() || !icoFile.open(QIODevice::WriteOnly) || icoFile.write(ico) != ico.size()) {
        std::fprintf(stderr, "make_images: cannot write the tray icon\n");
        return 1;
    }
    std::printf("make_images: %s\n", qPrintable(icoFile.fileName()));
    return ok ? 0 : 1;
}
