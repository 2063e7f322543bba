#include "services/tree/growth_tween.h"

#include <algorithm>
#include <cmath>

namespace vorela {

namespace {

constexpr double x1 = 0.215, y1 = 0.61, x2 = 0.355, y2 = 1.0;

double bezier(double a, double b, double s)
{
    // One coordinate of the curve from 0 to 1 with control values a and b.
    const double inv = 1 - s;
    return 3 * inv * inv * s * a + 3 * inv * s * s * b + s * s * s;
}

} // namespace

double easeOutCubic(double t)
{
    if (!(t > 0))
        return 0;
    if (t >= 1)
        return 1;
    // x(s) rises monotonically with s here, so halving the interval always finds s with x(s) = t.
    double low = 0, high = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2;
        (bezier(x1, x2, mid) < t ? low : high) = mid;
    }
    return bezier(y1, y2, (low + high) / 2);
}

void GrowthTween::jumpTo(double value)
{
    m_from = m_to = value;
    m_animating = false;
}

void GrowthTween::retarget(double target, qint64 nowUs)
{
    if (target == m_to)
        return;
    m_from = valueAt(nowUs);
    m_to = target;
    m_startUs = nowUs;
    m_animating = true;
}

double GrowthTween::valueAt(qint64 nowUs) const
{
    if (!isAnimating(nowUs))
        return m_to;
    const double fraction = std::clamp(static_cast<double>(nowUs - m_startUs) / durationUs, 0.0, 1.0);
    return m_from + (m_to - m_from) * easeOutCubic(fraction);
}

bool GrowthTween::isAnimating(qint64 nowUs) const
{
    return m_animating && nowUs - m_startUs < durationUs;
}

} // namespace vorela
