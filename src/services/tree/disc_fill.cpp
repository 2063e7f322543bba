#include "services/tree/disc_fill.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vorela {

namespace {

// Discs smaller than this (device pixels) are left to the painter: its fills are cheap there, and the
// distance-based coverage below would overweight them.
constexpr double smallestDirectRadius = 1.5;

// x * a / 255 on all four 8-bit channels at once, rounded.
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ffU) * a;
    t = ((t + ((t >> 8) & 0xff00ffU) + 0x800080U) >> 8) & 0xff00ffU;
    x = ((x >> 8) & 0xff00ffU) * a;
    x = (x + ((x >> 8) & 0xff00ffU) + 0x800080U) & 0xff00ff00U;
    return x | t;
}

// Premultiplied source-over of src (alpha in the top byte) onto dst.
inline quint32 over(quint32 src, quint32 dst)
{
    return src + byteMul(dst, 255 - (src >> 24));
}

} // namespace

DiscFill::DiscFill(QPainter &painter, bool allowDirect) : m_painter(painter)
{
    if (!allowDirect || !painter.isActive() || !painter.device()
        || painter.device()->devType() != QInternal::Image
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return;
    auto *image = static_cast<QImage *>(painter.device());
    const QImage::Format format = image->format();
    if (format == QImage::Format_RGBA8888_Premultiplied) {
        if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            return;
        m_rgbaOrder = true;
    } else if (format != QImage::Format_ARGB32_Premultiplied) {
        return;
    }

    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxScale || transform.m11() <= 0 || transform.m11() != transform.m22())
        return;
    m_scale = transform.m11();
    m_dx = transform.dx();
    m_dy = transform.dy();

    m_clip = image->rect();
    if (painter.hasClipping()) {
        const QRegion region = painter.clipRegion();
        if (region.rectCount() > 1)
            return;
        // A rectangle: read it from the clip path, which keeps fractions that the region rounds away, and
        // keep only the device pixels that lie wholly inside it.
        const QRectF device = transform.mapRect(painter.clipPath().boundingRect());
        constexpr double slack = 1e-6;
        const QRect inside(QPoint(static_cast<int>(std::ceil(device.left() - slack)),
                                  static_cast<int>(std::ceil(device.top() - slack))),
                           QPoint(static_cast<int>(std::floor(device.right() + slack)) - 1,
                                  static_cast<int>(std::floor(device.bottom() + slack)) - 1));
        m_clip &= inside;
    }
    m_opacity = painter.opacity();
    // The raster engine paints straight into the image's own buffer, which begin() has already detached.
    m_bits = image->bits();
    m_stride = image->bytesPerLine();
    m_direct = m_bits != nullptr;
}

void DiscFill::fill(const QPointF &centre, double radius, const QColor &colour)
{
    if (!(radius > 0) || colour.alpha() == 0)
        return;
    const double r = radius * m_scale;
    if (m_direct && r >= smallestDirectRadius && std::isfinite(r) && std::isfinite(centre.x())
        && std::isfinite(centre.y())) {
        fillDirect(centre.x() * m_scale + m_dx, centre.y() * m_scale + m_dy, r, colour);
        return;
    }
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(colour);
    m_painter.drawEllipse(centre, radius, radius);
}

void DiscFill::fillDirect(double cx, double cy, double r, const QColor &colour)
{
    const double alpha = colour.alphaF() * m_opacity;
    if (!(alpha > 0))
        return;
    const auto channel = [alpha](int value) { return static_cast<quint32>(std::lround(value * alpha)); };
    const quint32 a = static_cast<quint32>(std::lround(alpha * 255));
    const quint32 red = channel(colour.red());
    const quint32 green = channel(colour.green());
    const quint32 blue = channel(colour.blue());
    const quint32 source = m_rgbaOrder ? (a << 24) | (blue << 16) | (green << 8) | red
                                       : (a << 24) | (red << 16) | (green << 8) | blue;

    // A pixel whose centre lies at distance d from the disc's centre is covered by about r + 0.5 - d.
    const double outer = r + 0.5;
    const double inner = r - 0.5;
    const int top = std::max(m_clip.top(), static_cast<int>(std::floor(cy - outer)));
    const int bottom = std::min(m_clip.bottom(), static_cast<int>(std::ceil(cy + outer)));
    for (int y = top; y <= bottom; ++y) {
        const double py = y + 0.5 - cy;
        if (std::abs(py) >= outer)
            continue;
        const double reach = std::sqrt(outer * outer - py * py);
        const int left = std::max(m_clip.left(), static_cast<int>(std::floor(cx - reach)));
        const int right = std::min(m_clip.right(), static_cast<int>(std::ceil(cx + reach)));
        if (left > right)
            continue;
        // Pixels whose centres lie within the inner circle are fully covered.
        int fullLeft = right + 1;
        int fullRight = right;
        if (inner > 0 && std::abs(py) < inner) {
            const double half = std::sqrt(inner * inner - py * py);
            fullLeft = std::max(left, static_cast<int>(std::ceil(cx - half - 0.5)));
            fullRight = std::min(right, static_cast<int>(std::floor(cx + half - 0.5)));
        }
        auto *row = reinterpret_cast<quint32 *>(m_bits + static_cast<qsizetype>(y) * m_stride);
        const auto edge = [&](int x) {
            const double px = x + 0.5 - cx;
            const double coverage = std::clamp(outer - std::sqrt(px * px + py * py), 0.0, 1.0);
            const auto c = static_cast<quint32>(coverage * 255 + 0.5);
            if (c > 0)
                row[x] = over(byteMul(source, c), row[x]);
        };
        if (fullLeft > fullRight) {
            for (int x = left; x <= right; ++x)
                edge(x);
            continue;
        }
        for (int x = left; x < fullLeft; ++x)
            edge(x);
        if (a == 255) {
            std::fill(row + fullLeft, row + fullRight + 1, source);
        } else {
            const quint32 keep = 255 - a;
            for (int x = fullLeft; x <= fullRight; ++x)
                row[x] = source + byteMul(row[x], keep);
        }
        for (int x = fullRight + 1; x <= right; ++x)
            edge(x);
    }
}

} // namespace vorela
