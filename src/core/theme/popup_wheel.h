#pragma once

// The mouse wheel over a popup that stands above a modal popup (the time picker over the column dialog, a
// drop-down's list inside a dialog). Qt 6.4's overlay lets a wheel turn reach only the items of the modal popup
// itself: a modal popup eats every wheel event over an item that is not its own, even one drawn above it, so
// the popup on top never turns. The relay catches such a turn before the overlay does and hands it to the items
// of the topmost popup under the pointer, deepest first, as the window would have; a turn over a dim, over the
// page, or with no modal popup below is left to Qt as it is.

#include <QObject>

class QQuickItem;
class QQuickWindow;
class QWheelEvent;

namespace vorela::theme {

class PopupWheelRelay : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Watches every window of the application; without effect after the first call or before the
    // application object exists.
    static void install();

    // Delivers `event` (in window coordinates) to the topmost popup when Qt would eat it; true when handled.
    static bool relay(QQuickWindow *window, QWheelEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace vorela::theme
