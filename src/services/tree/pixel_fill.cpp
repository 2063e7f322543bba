#include "services/tree/pixel_fill.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorela {

namespace {

// Discs smaller than this (device pixels) are left to the painter: its fills are cheap there, and the
// distance-based coverage below would overweight them. The same holds for leaves shorter than
// smallestDirectLeaf.
constexpr double smallestDirectRadius = 1.5;
constexpr double smallestDirectLeaf = 3;
// Largest distance (device pixels) between a leaf's curve and the straight pieces it is filled as.
constexpr double leafFlatness = 0.1;
constexpr int mostLeafPieces = 16;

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

// Blends source onto one pixel at a coverage from 0 to 1. Without branches: edge pixels' coverages jump
// about, and a coverage of 0 or 1 blends exactly as skipping or a full blend would.
inline void plot(quint32 &pixel, quint32 source, double coverage)
{
    const auto c = static_cast<quint32>(coverage * 255 + 0.5);
    if (c == 0)
        return;
    pixel = over(c >= 255 ? source : byteMul(source, c), pixel);
}

// Blends source over n pixels at full coverage.
void span(quint32 *pixels, int n, quint32 source)
{
    if (n <= 0)
        return;
    const quint32 alpha = source >> 24;
    if (alpha == 255) {
        std::fill(pixels, pixels + n, source);
        return;
    }
    const quint32 keep = 255 - alpha;
    int i = 0;
#if defined(__SSE2__)
    // The same arithmetic as byteMul, four pixels at a time in 16-bit lanes (no lane can overflow:
    // 255 * 255 + 254 + 128 < 65536), so the result is bit for bit the scalar one.
    const __m128i zero = _mm_setzero_si128();
    const __m128i factor = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i src = _mm_set1_epi32(static_cast<int>(source));
    for (; i + 4 <= n; i += 4) {
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels + i));
        __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), factor);
        __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), factor);
        lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), half), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), half), 8);
        // A premultiplied channel never exceeds its alpha, so no byte of the sum carries into the next.
        const __m128i blended = _mm_add_epi8(_mm_packus_epi16(lo, hi), src);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels + i), blended);
    }
#endif
    for (; i < n; ++i)
        pixels[i] = source + byteMul(pixels[i], keep);
}

// Narrows [lo, hi] to the x where a pixel centre at (x, py) has lo' < nx x + ny py - offset < hi', i.e.
// lies inside the slab between two parallel lines; false when the row misses the slab altogether.
bool narrowToSlab(double nx, double ny, double offset, double slabLo, double slabHi, double py, double &lo,
                  double &hi)
{
    const double rest = offset - ny * py;
    constexpr double flat = 1e-12;
    if (nx > flat) {
        lo = std::max(lo, (slabLo + rest) / nx);
        hi = std::min(hi, (slabHi + rest) / nx);
    } else if (nx < -flat) {
        lo = std::max(lo, (slabHi + rest) / nx);
        hi = std::min(hi, (slabLo + rest) / nx);
    } else {
        const double at = -rest;
        if (!(at > slabLo && at < slabHi))
            return false;
    }
    return lo <= hi;
}

// The pixel columns whose centres lie strictly between lo and hi, within the clip.
inline void columns(double lo, double hi, const QRect &clip, int &first, int &last)
{
    first = std::max(clip.left(), static_cast<int>(std::floor(lo - 0.5)));
    last = std::min(clip.right(), static_cast<int>(std::ceil(hi - 0.5)));
}

// Walks the pixels a disc touches with their coverage; inside(row, y, from, to) is called for runs of
// pixels wholly covered, edge(row, y, x, coverage) for the rest.
template<typename Inside, typename Edge>
void walkDisc(uchar *bits, qsizetype stride, const QRect &clip, double cx, double cy, double r, Inside inside,
              Edge edge)
{
    // A pixel whose centre lies at distance d from the disc's centre is covered by about r + 0.5 - d.
    const double outer = r + 0.5;
    const double inner = r - 0.5;
    // Edge pixels of a larger disc take their distance from a short series instead of a square root, which
    // would otherwise be most of a frame's work.
    const bool polynomial = r >= 4;
    const double r2 = r * r;
    const double halfInverse = 0.5 / r;
    const int top = std::max(clip.top(), static_cast<int>(std::floor(cy - outer)));
    const int bottom = std::min(clip.bottom(), static_cast<int>(std::ceil(cy + outer)));
    for (int y = top; y <= bottom; ++y) {
        const double py = y + 0.5 - cy;
        if (std::abs(py) >= outer)
            continue;
        const double reach = std::sqrt(outer * outer - py * py);
        const int left = std::max(clip.left(), static_cast<int>(std::floor(cx - reach)));
        const int right = std::min(clip.right(), static_cast<int>(std::ceil(cx + reach)));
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
        auto *row = reinterpret_cast<quint32 *>(bits + static_cast<qsizetype>(y) * stride);
        const double py2 = py * py;
        const auto edgeAt = [&](int x) {
            const double px = x + 0.5 - cx;
            const double squared = px * px + py2;
            double distance;
            if (polynomial) {
                // sqrt(r^2 + 2 r h) = r + h - h^2 / (2 r) + h^3 / (2 r^2) - ...; where the coverage lies
                // between 0 and 1, |h| is at most about 0.6, so the terms left out stay below 1/255.
                const double h = (squared - r2) * halfInverse;
                distance = r + h - h * h * halfInverse;
            } else {
                distance = std::sqrt(squared);
            }
            const double coverage = outer - distance;
            if (coverage > 0)
                edge(row, y, x, std::min(coverage, 1.0));
        };
        if (fullLeft > fullRight) {
            for (int x = left; x <= right; ++x)
                edgeAt(x);
            continue;
        }
        for (int x = left; x < fullLeft; ++x)
            edgeAt(x);
        inside(row, y, fullLeft, fullRight);
        for (int x = fullRight + 1; x <= right; ++x)
            edgeAt(x);
    }
}

// One pixel from premultiplied channels (0 to 255), in the image's byte order.
inline quint32 packPremultiplied(double red, double green, double blue, double alpha, bool rgbaOrder)
{
    const auto channel = [](double v) { return static_cast<quint32>(std::clamp(v, 0.0, 255.0) + 0.5); };
    const quint32 a = channel(alpha);
    const quint32 r = std::min(channel(red), a);
    const quint32 g = std::min(channel(green), a);
    const quint32 b = std::min(channel(blue), a);
    return rgbaOrder ? (a << 24) | (b << 16) | (g << 8) | r : (a << 24) | (r << 16) | (g << 8) | b;
}

// One premultiplied pixel of an 8-bit colour at alpha (0 to 1), in the image's byte order.
quint32 pack(double red, double green, double blue, double alpha, bool rgbaOrder)
{
    const auto channel = [](double v) { return static_cast<quint32>(std::clamp(std::lround(v), 0L, 255L)); };
    const quint32 a = channel(alpha * 255);
    const quint32 r = channel(red * alpha);
    const quint32 g = channel(green * alpha);
    const quint32 b = channel(blue * alpha);
    return rgbaOrder ? (a << 24) | (b << 16) | (g << 8) | r : (a << 24) | (r << 16) | (g << 8) | b;
}

} // namespace

PixelFill::PixelFill(QPainter &painter, bool allowDirect) : m_painter(painter)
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

quint32 PixelFill::premultiplied(const QColor &colour) const
{
    const QRgb rgb = colour.rgba();
    return pack(qRed(rgb), qGreen(rgb), qBlue(rgb), colour.alphaF() * m_opacity, m_rgbaOrder);
}

void PixelFill::disc(const QPointF &centre, double radius, const QColor &colour)
{
    if (!(radius > 0) || colour.alpha() == 0)
        return;
    const double r = radius * m_scale;
    if (m_direct && std::isfinite(r) && std::isfinite(centre.x()) && std::isfinite(centre.y())) {
        const quint32 source = premultiplied(colour);
        if (!(source >> 24))
            return;
        const double cx = centre.x() * m_scale + m_dx, cy = centre.y() * m_scale + m_dy;
        if (r >= smallestDirectRadius)
            discDirect(cx, cy, r, source);
        else
            smallDiscDirect(cx, cy, r, source);
        return;
    }
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(colour);
    m_painter.drawEllipse(centre, radius, radius);
}

void PixelFill::discDirect(double cx, double cy, double r, quint32 source)
{
    walkDisc(
        m_bits, m_stride, m_clip, cx, cy, r,
        [source](quint32 *row, int, int from, int to) { span(row + from, to - from + 1, source); },
        [source](quint32 *row, int, int x, double coverage) { plot(row[x], source, coverage); });
}

void PixelFill::smallDiscDirect(double cx, double cy, double r, quint32 source)
{
    // The area of each pixel under the disc, summed over thin strips: exact across each strip, eight strips
    // a pixel high.
    constexpr int strips = 8;
    constexpr int widest = 4; // columns a disc below smallestDirectRadius can touch
    const int left = static_cast<int>(std::floor(cx - r));
    const int top = std::max(m_clip.top(), static_cast<int>(std::floor(cy - r)));
    const int bottom = std::min(m_clip.bottom(), static_cast<int>(std::floor(cy + r)));
    const int right = std::min(left + widest - 1, static_cast<int>(std::floor(cx + r)));
    for (int y = top; y <= bottom; ++y) {
        double covered[widest] = {};
        for (int k = 0; k < strips; ++k) {
            const double dy = y + (k + 0.5) / strips - cy;
            const double squared = r * r - dy * dy;
            if (!(squared > 0))
                continue;
            const double halfChord = std::sqrt(squared);
            const double from = cx - halfChord, to = cx + halfChord;
            for (int x = left; x <= right; ++x)
                covered[x - left] += std::max(0.0, std::min(to, x + 1.0) - std::max(from, double(x))) / strips;
        }
        auto *row = reinterpret_cast<quint32 *>(m_bits + static_cast<qsizetype>(y) * m_stride);
        for (int x = std::max(left, m_clip.left()); x <= std::min(right, m_clip.right()); ++x)
            plot(row[x], source, std::min(covered[x - left], 1.0));
    }
}

void PixelFill::leaf(const QPointF &base, double angle, double length, const QColor &colour)
{
    if (!(length > 0) || colour.alpha() == 0)
        return;
    const QPointF along(std::cos(angle), std::sin(angle));
    const QPointF across(-along.y(), along.x());
    const auto at = [&](double x, double y) { return base + along * x + across * y; };
    const QPointF tip = at(length, 0);
    const QPointF upper = at(0.45 * length, -0.42 * length);
    const QPointF lower = at(0.45 * length, 0.42 * length);
    const double deviceLength = length * m_scale;
    if (m_direct && deviceLength >= smallestDirectLeaf && std::isfinite(deviceLength) && std::isfinite(base.x())
        && std::isfinite(base.y()) && std::isfinite(angle)) {
        // A quadratic curve stays within |P0 - 2 C + P2| / (8 n^2) of its n chords; here that is about
        // 0.846 L / (8 n^2).
        const int pieces = std::clamp(static_cast<int>(std::ceil(std::sqrt(0.846 * deviceLength / (8 * leafFlatness)))),
                                      2, mostLeafPieces);
        QPointF points[2 * mostLeafPieces];
        int count = 0;
        const QPointF b = toDevice(base), t = toDevice(tip), up = toDevice(upper), down = toDevice(lower);
        points[count++] = b;
        for (int i = 1; i <= pieces; ++i) {
            const double s = static_cast<double>(i) / pieces;
            points[count++] = b * ((1 - s) * (1 - s)) + up * (2 * s * (1 - s)) + t * (s * s);
        }
        for (int i = 1; i < pieces; ++i) {
            const double s = static_cast<double>(i) / pieces;
            points[count++] = t * ((1 - s) * (1 - s)) + down * (2 * s * (1 - s)) + b * (s * s);
        }
        const quint32 source = premultiplied(colour);
        if (source >> 24)
            convexDirect(points, count, source);
        return;
    }
    QPainterPath path(base);
    path.quadTo(upper, tip);
    path.quadTo(lower, base);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(colour);
    m_painter.drawPath(path);
}

void PixelFill::convexDirect(const QPointF *points, int count, quint32 source)
{
    // Each side as a line n.p = offset with n its outward unit normal; a pixel centre's signed distance to
    // the shape is about the largest n.p - offset, and its coverage 0.5 minus that.
    struct Side
    {
        double nx, ny, offset;
        double inverseNx; // 0 when the side is level
    };
    Side sides[2 * mostLeafPieces];
    int sideCount = 0;
    double cx = 0, cy = 0;
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (int i = 0; i < count; ++i) {
        cx += points[i].x();
        cy += points[i].y();
        minX = std::min(minX, points[i].x());
        maxX = std::max(maxX, points[i].x());
        minY = std::min(minY, points[i].y());
        maxY = std::max(maxY, points[i].y());
    }
    cx /= count;
    cy /= count;
    for (int i = 0; i < count; ++i) {
        const QPointF &a = points[i];
        const QPointF &b = points[(i + 1) % count];
        const double ex = b.x() - a.x(), ey = b.y() - a.y();
        const double length = std::hypot(ex, ey);
        if (!(length > 1e-9))
            continue;
        Side side{ey / length, -ex / length, 0, 0};
        side.offset = side.nx * a.x() + side.ny * a.y();
        if (side.nx * cx + side.ny * cy - side.offset > 0)
            side = {-side.nx, -side.ny, -side.offset, 0};
        if (std::abs(side.nx) > 1e-12)
            side.inverseNx = 1 / side.nx;
        sides[sideCount++] = side;
    }
    if (sideCount < 3)
        return;
    const int top = std::max(m_clip.top(), static_cast<int>(std::floor(minY - 0.5)));
    const int bottom = std::min(m_clip.bottom(), static_cast<int>(std::ceil(maxY + 0.5)));
    for (int y = top; y <= bottom; ++y) {
        const double py = y + 0.5;
        // The centres within half a pixel outside every side.
        double lo = minX - 1, hi = maxX + 1;
        for (int i = 0; i < sideCount; ++i) {
            const Side &side = sides[i];
            const double bound = side.offset + 0.5 - side.ny * py;
            if (side.inverseNx > 0)
                hi = std::min(hi, bound * side.inverseNx);
            else if (side.inverseNx < 0)
                lo = std::max(lo, bound * side.inverseNx);
            else if (bound <= 0)
                lo = hi + 1;
        }
        if (lo > hi)
            continue;
        int first, last;
        columns(lo, hi, m_clip, first, last);
        auto *row = reinterpret_cast<quint32 *>(m_bits + static_cast<qsizetype>(y) * m_stride);
        for (int x = first; x <= last; ++x) {
            const double px = x + 0.5;
            double distance = -1e300;
            for (int i = 0; i < sideCount; ++i)
                distance = std::max(distance, sides[i].nx * px + sides[i].ny * py - sides[i].offset);
            const double coverage = 0.5 - distance;
            if (coverage > 0)
                plot(row[x], source, std::min(coverage, 1.0));
        }
    }
}

void PixelFill::line(const QPointF &from, const QPointF &to, double width, const QColor &colour, bool roundCaps)
{
    if (!(width > 0) || colour.alpha() == 0)
        return;
    if (m_direct && std::isfinite(width * m_scale) && std::isfinite(from.x()) && std::isfinite(from.y())
        && std::isfinite(to.x()) && std::isfinite(to.y())) {
        const quint32 source = premultiplied(colour);
        if (source >> 24)
            lineDirect(toDevice(from), toDevice(to), width * m_scale, source, roundCaps);
        return;
    }
    m_painter.setPen(QPen(colour, width, Qt::SolidLine, roundCaps ? Qt::RoundCap : Qt::FlatCap));
    m_painter.drawLine(from, to);
}

void PixelFill::lineDirect(const QPointF &a, const QPointF &b, double width, quint32 source, bool roundCaps)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double length = std::hypot(dx, dy);
    double ux = 1, uy = 0;
    if (length > 1e-9) {
        ux = dx / length;
        uy = dy / length;
    } else if (roundCaps) {
        // A line of no length is a dot with round caps...
        length = 0;
    } else {
        // ...and nothing with flat ones.
        return;
    }
    const double half = width / 2;
    const double reach = half + 0.5;
    // A line thinner than a pixel covers at most its width of any pixel it crosses.
    const double thickest = std::min(width, 1.0);
    const double capReach = roundCaps ? reach : 0.5;
    const double minY = std::min(a.y(), b.y()) - reach, maxY = std::max(a.y(), b.y()) + reach;
    const double minX = std::min(a.x(), b.x()) - reach, maxX = std::max(a.x(), b.x()) + reach;
    const int top = std::max(m_clip.top(), static_cast<int>(std::floor(minY)));
    const int bottom = std::min(m_clip.bottom(), static_cast<int>(std::ceil(maxY)));
    const double acrossOffset = -uy * a.x() + ux * a.y();
    const double alongOffset = ux * a.x() + uy * a.y();
    for (int y = top; y <= bottom; ++y) {
        const double py = y + 0.5;
        double lo = minX, hi = maxX;
        if (!narrowToSlab(-uy, ux, acrossOffset, -reach, reach, py, lo, hi)
            || !narrowToSlab(ux, uy, alongOffset, -capReach, length + capReach, py, lo, hi))
            continue;
        int first, last;
        columns(lo, hi, m_clip, first, last);
        auto *row = reinterpret_cast<quint32 *>(m_bits + static_cast<qsizetype>(y) * m_stride);
        // The centres more than half a pixel inside the body of the line are wholly covered.
        int fullFirst = last + 1, fullLast = last;
        double innerLo = lo, innerHi = hi;
        if (half > 0.5 && length > 1
            && narrowToSlab(-uy, ux, acrossOffset, -(half - 0.5), half - 0.5, py, innerLo, innerHi)
            && narrowToSlab(ux, uy, alongOffset, 0.5, length - 0.5, py, innerLo, innerHi)) {
            fullFirst = std::max(first, static_cast<int>(std::ceil(innerLo - 0.5)));
            fullLast = std::min(last, static_cast<int>(std::floor(innerHi - 0.5)));
            if (fullFirst > fullLast)
                fullFirst = last + 1;
        }
        const double ry = py - a.y();
        for (int x = first; x <= last; ++x) {
            if (x == fullFirst) {
                span(row + fullFirst, fullLast - fullFirst + 1, source);
                x = fullLast;
                continue;
            }
            const double rx = x + 0.5 - a.x();
            const double t = rx * ux + ry * uy;
            const double s = -rx * uy + ry * ux;
            double coverage;
            if (roundCaps) {
                double distance;
                if (t < 0)
                    distance = std::sqrt(rx * rx + ry * ry);
                else if (t > length)
                    distance = std::sqrt((rx - dx) * (rx - dx) + (ry - dy) * (ry - dy));
                else
                    distance = std::abs(s);
                coverage = std::min(thickest, reach - distance);
            } else {
                const double acrossPart = std::min(thickest, reach - std::abs(s));
                const double alongPart = std::min({1.0, length, std::min(t + 0.5, length) - std::max(t - 0.5, 0.0)});
                coverage = acrossPart > 0 && alongPart > 0 ? acrossPart * alongPart : 0;
            }
            if (coverage > 0)
                plot(row[x], source, std::min(coverage, 1.0));
        }
    }
}

void PixelFill::shadedDisc(const QPointF &centre, double radius, const QPointF &gradientCentre,
                           double gradientRadius, const QColor &inner, const QColor &middle, double middleAt,
                           const QColor &outer)
{
    if (!(radius > 0))
        return;
    const double r = radius * m_scale;
    const double reach = gradientRadius * m_scale;
    if (m_direct && r >= smallestDirectRadius && std::isfinite(r) && reach > 0 && std::isfinite(reach)
        && std::isfinite(centre.x()) && std::isfinite(centre.y()) && std::isfinite(gradientCentre.x())
        && std::isfinite(gradientCentre.y()) && middleAt > 0 && middleAt < 1) {
        // The stops premultiplied, blended linearly between them as the painter's gradients are.
        struct Stop
        {
            double a, r, g, b;
        };
        const double opacity = m_opacity;
        const auto stop = [opacity](const QColor &c) {
            const double alpha = c.alphaF() * opacity;
            return Stop{alpha * 255, c.red() * alpha, c.green() * alpha, c.blue() * alpha};
        };
        const Stop stops[] = {stop(inner), stop(middle), stop(outer)};
        const QPointF g = toDevice(gradientCentre);
        const bool rgbaOrder = m_rgbaOrder;
        const auto sourceAt = [&](int x, int y) {
            const double gx = x + 0.5 - g.x(), gy = y + 0.5 - g.y();
            const double t = std::min(1.0, std::sqrt(gx * gx + gy * gy) / reach);
            const bool first = t < middleAt;
            const Stop &from = stops[first ? 0 : 1];
            const Stop &to = stops[first ? 1 : 2];
            const double f = first ? t / middleAt : (t - middleAt) / (1 - middleAt);
            return packPremultiplied(from.r + (to.r - from.r) * f, from.g + (to.g - from.g) * f,
                                     from.b + (to.b - from.b) * f, from.a + (to.a - from.a) * f, rgbaOrder);
        };
        walkDisc(
            m_bits, m_stride, m_clip, centre.x() * m_scale + m_dx, centre.y() * m_scale + m_dy, r,
            [&](quint32 *row, int y, int from, int to) {
                for (int x = from; x <= to; ++x)
                    plot(row[x], sourceAt(x, y), 1);
            },
            [&](quint32 *row, int y, int x, double coverage) { plot(row[x], sourceAt(x, y), coverage); });
        return;
    }
    QRadialGradient gradient(gradientCentre, gradientRadius);
    gradient.setColorAt(0, inner);
    gradient.setColorAt(middleAt, middle);
    gradient.setColorAt(1, outer);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(gradient);
    m_painter.drawEllipse(centre, radius, radius);
}

} // namespace vorela
