#pragma once

// The one layout breakpoint, the readable width and the sizing rules of the navigation bars.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vorela {

namespace layout {
inline constexpr double wideBreakpoint = 900; // a window this wide or wider gets the side navigation
inline constexpr double readableMaxWidth = 820;
inline constexpr double minNavItemWidth = 90;
inline constexpr double maxVisibleNavItems = 5.5;

inline bool isWide(double windowWidth)
{
    return windowWidth >= wideBreakpoint;
}

// The width of a content frame that is centred and at most the readable width.
inline double readableWidth(double available)
{
    return available < readableMaxWidth ? (available > 0 ? available : 0) : readableMaxWidth;
}

// Every item of the bottom bar has this width: an equal share, or, when that is too narrow, the share that
// shows five and a half items so that the half item tells the bar scrolls.
double navItemWidth(double available, int count);

// The scroll offset that centres item `index`, clamped to the list's extent.
double navRevealOffset(int index, double itemWidth, double viewportWidth, double contentWidth);
} // namespace layout

// The same rules for QML.
class AppLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double wideBreakpoint READ wideBreakpoint CONSTANT)
    Q_PROPERTY(double readableMaxWidth READ readableMaxWidth CONSTANT)
public:
    using QObject::QObject;
    double wideBreakpoint() const { return layout::wideBreakpoint; }
    double readableMaxWidth() const { return layout::readableMaxWidth; }
    Q_INVOKABLE bool isWide(double windowWidth) const { return layout::isWide(windowWidth); }
    Q_INVOKABLE double readableWidth(double available) const { return layout::readableWidth(available); }
    Q_INVOKABLE double navItemWidth(double available, int count) const { return layout::navItemWidth(available, count); }
    Q_INVOKABLE double navRevealOffset(int index, double itemWidth, double viewportWidth, double contentWidth) const
    {
        return layout::navRevealOffset(index, itemWidth, viewportWidth, contentWidth);
    }
};

} // namespace vorela
