#pragma once

#include <QSizeF>

class QPainter;

namespace vorela {

// Draws the shared cherry tree at a drawn progress (0 to 1) and a moment of its wind (seconds). It holds no
// state beyond these two values; the same two values always give the same picture.
class TreePainter
{
public:
    TreePainter(double progress, double elapsed) : m_progress(progress), m_elapsed(elapsed) {}

    double progress() const { return m_progress; }
    double elapsed() const { return m_elapsed; }

    // Draws into a box of the given size with its top-left corner at the painter's origin. An empty size
    // draws nothing. The painter's state is left as it was found.
    void paint(QPainter &painter, const QSizeF &size) const;

    // True when the picture for old's progress differs from this one's (NaN counts as different). A change
    // of elapsed alone is repainted by the owner without a new painter.
    bool shouldRepaint(const TreePainter &old) const { return !(old.m_progress == m_progress); }

    // The glow and the ground, which the wind does not move, are drawn once per size, growth and placement
    // into a layer kept by the painting thread; this lets this thread's layers go.
    static void dropCachedBackdrops();

private:
    double m_progress;
    double m_elapsed;
};

} // namespace vorela
