#pragma once

#include <QtGlobal>

namespace vorela {

// The ease-out cubic curve: the cubic Bezier from (0, 0) to (1, 1) with control points (0.215, 0.61) and
// (0.355, 1). Takes and gives 0 to 1; fast at first, slowing down at the end.
double easeOutCubic(double t);

// The drawn progress of the tree: follows its target over durationUs, starting from the value shown
// when the target changed. Times are microseconds on a monotonic clock chosen by the owner.
class GrowthTween
{
public:
    static constexpr qint64 durationUs = 1'800'000;

    // Shows value at once, with no animation.
    void jumpTo(double value);
    // Starts moving from the value shown at nowUs to target; a target equal to the current one changes
    // nothing, so an animation under way is not restarted.
    void retarget(double target, qint64 nowUs);

    double target() const { return m_to; }
    double valueAt(qint64 nowUs) const;
    // True while the value still moves at nowUs.
    bool isAnimating(qint64 nowUs) const;

private:
    double m_from = 0;
    double m_to = 0;
    qint64 m_startUs = 0;
    bool m_animating = false;
};

} // namespace vorela
