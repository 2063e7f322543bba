#pragma once

#include <QColor>
#include <QPointF>
#include <QRect>

class QPainter;

namespace vorela {

// Fills the tree painter's small antialiased shapes (discs, leaves, lines and shaded discs). Going through
// QPainter costs several microseconds a shape (path building, flattening, the rasteriser, and for a
// translucent fill of more than a few dozen spans a hand-off to a thread pool), and a frame of the tree has
// a few thousand of them. When the painter draws into a 32-bit premultiplied image with source-over
// blending, a plain translate/uniform-scale transform and at most a rectangular clip, shapes are blended
// straight into the pixels instead, their coverage taken from the distance to their outline (for the
// smallest discs, from the area under them); otherwise, and for leaves and shaded discs too small for that
// estimate, they go through the painter. The painter's state is read once, so
// it must not change while this is used, and the painter's own pen and brush are left set to whatever the
// last shape drawn through it needed.
class PixelFill
{
public:
    explicit PixelFill(QPainter &painter, bool allowDirect = true);

    // Fills a disc (logical coordinates) in colour, whose alpha is honoured.
    void disc(const QPointF &centre, double radius, const QColor &colour);

    // Fills a leaf: the closed shape from base by a quadratic curve with control point base + along × 0.45 L
    // − across × 0.42 L to the tip at base + along × L, and back by the mirrored curve, where along is the
    // unit vector at angle and across is along turned a quarter to the right (y down).
    void leaf(const QPointF &base, double angle, double length, const QColor &colour);

    // Strokes a straight line of the given width, with round caps or flat ones.
    void line(const QPointF &from, const QPointF &to, double width, const QColor &colour, bool roundCaps);

    // Fills a disc with a radial gradient of three stops (at 0, `middleAt` and 1) centred at gradientCentre
    // and reaching gradientRadius, padded beyond it.
    void shadedDisc(const QPointF &centre, double radius, const QPointF &gradientCentre, double gradientRadius,
                    const QColor &inner, const QColor &middle, double middleAt, const QColor &outer);

    bool isDirect() const { return m_direct; }

private:
    quint32 premultiplied(const QColor &colour) const;
    QPointF toDevice(const QPointF &p) const { return {p.x() * m_scale + m_dx, p.y() * m_scale + m_dy}; }
    void discDirect(double cx, double cy, double r, quint32 source);
    void smallDiscDirect(double cx, double cy, double r, quint32 source);
    void convexDirect(const QPointF *points, int count, quint32 source);
    void lineDirect(const QPointF &from, const QPointF &to, double width, quint32 source, bool roundCaps);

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
