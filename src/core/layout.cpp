/*
 * Pure arithmetic for a bar of equal-width items: how wide each is and how far to scroll.
 */
#include "core/layout.h"

#include <algorithm>

namespace vorela::layout {

double navItemWidth(double available, int count)
{
    if (count <= 0 || available <= 0)
        return 0;
    const double share = available / count;
    if (share >= minNavItemWidth)
        return share;
    // For 360 and 8 items, 45 is under 90, so each gets 360 / 5.5, about 65.
    return available / std::min(double(count), maxVisibleNavItems);
}

double navRevealOffset(int index, double itemWidth, double viewportWidth, double contentWidth)
{
    const double target = index * itemWidth - (viewportWidth - itemWidth) / 2;
    // Never negative, because std::clamp needs its upper bound at or above the lower.
    const double maxOffset = std::max(0.0, contentWidth - viewportWidth);
    return std::clamp(target, 0.0, maxOffset);
}

} // namespace vorela::layout

#include "moc_layout.cpp"
