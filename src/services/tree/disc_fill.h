#pragma once

#include <QColor>
#include <QPointF>
#include <QRect>

class QPainter;

namespace vorela {

// Fills antialiased discs for the tree painter. Qt's raster engine hands every translucent fill of more than
// a few dozen spans to a thread pool and waits for it, which makes a frame of the tree's many half-opaque
// foliage discs take tens of milliseconds. When the painter draws into a 32-bit premultiplied image with
// source-over blending, a plain translate/uniform-scale transform and at most a rectangular clip, discs are
// blended straight into the pixels instead; otherwise, and for discs too small for the coverage estimate,
// they go through the painter. The painter's state is read once, so it must not change while this is used.
class DiscFill
{
public:
    explicit DiscFill(QPainter &painter, bool allowDirect = true);

    // Fills a disc (logical coordinates) in colour, whose alpha is honoured.
    void fill(const QPointF &centre, double radius, const QColor &colour);

    bool isDirect() const { return m_direct; }

private:
    void fillDirect(double cx, double cy, double r, const QColor &colour);

    QPainter &m_painter;
    bool m_direct = false;
    bool m_rgbaOrder = false;
    uchar *m_bits = nullptr;
    qsizetype m_stride = 0;
    QRect m_clip;         // device pixels that may be written
    double m_scale = 1;   // logical to device
    double m_dx = 0;
    double m_dy = 0;
    double m_opacity = 1;
};

} // namespace vorela
