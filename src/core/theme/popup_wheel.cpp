#include "core/theme/popup_wheel.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>

#include <algorithm>

namespace vorela::theme {

namespace {

// The children of `item` in the order they are drawn: by z, then as listed.
QList<QQuickItem *> paintOrdered(const QQuickItem *item)
{
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    return children;
}

QQuickItem *overlayOf(const QQuickWindow *window)
{
    if (!window || !window->contentItem())
        return nullptr;
    for (QQuickItem *child : window->contentItem()->childItems()) {
        if (child->inherits("QQuickOverlay"))
            return child;
    }
    return nullptr;
}

bool isPopupItem(const QQuickItem *item) { return item->inherits("QQuickPopupItem"); }

// The items under `scenePoint` at or below `item` that may take the turn, the topmost and deepest first, as a
// window hands a wheel event on: the visible, enabled items that contain the point, inside a clipping parent's
// bounds.
void targetsAt(QQuickItem *item, const QPointF &scenePoint, QList<QQuickItem *> &out)
{
    if (!item->isVisible() || !item->isEnabled())
        return;
    const bool inside = item->contains(item->mapFromScene(scenePoint));
    if (item->clip() && !inside)
        return;
    const QList<QQuickItem *> children = paintOrdered(item);
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        targetsAt(*it, scenePoint, out);
    if (inside)
        out << item;
}

} // namespace

void PopupWheelRelay::install()
{
    static bool installed = false;
    QCoreApplication *app = QCoreApplication::instance();
    if (installed || !app)
        return;
    installed = true;
    app->installEventFilter(new PopupWheelRelay(app));
}

bool PopupWheelRelay::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto *window = qobject_cast<QQuickWindow *>(watched);
    return window && relay(window, static_cast<QWheelEvent *>(event));
}

bool PopupWheelRelay::relay(QQuickWindow *window, QWheelEvent *event)
{
    QQuickItem *overlay = overlayOf(window);
    if (!overlay || !overlay->isVisible())
        return false;
    const QPointF at = event->position();
    const QList<QQuickItem *> layers = paintOrdered(overlay);
    // The topmost thing of the overlay under the pointer: it must be a popup, not a dim.
    QQuickItem *top = nullptr;
    for (auto it = layers.crbegin(); it != layers.crend() && !top; ++it) {
        QQuickItem *layer = *it;
        if (layer->isVisible() && layer->contains(layer->mapFromScene(at)))
            top = layer;
    }
    if (!top || !isPopupItem(top))
        return false;
    // Only a modal popup other than the topmost one makes Qt eat the turn.
    const bool modalBelow = std::any_of(layers.cbegin(), layers.cend(), [top](const QQuickItem *layer) {
        return layer != top && layer->isVisible() && isPopupItem(layer) && layer->parent()
               && layer->parent()->property("modal").toBool();
    });
    if (!modalBelow)
        return false;

    QList<QQuickItem *> targets;
    targetsAt(top, at, targets);
    for (QQuickItem *target : std::as_const(targets)) {
        const QPointF local = target->mapFromScene(at);
        QWheelEvent turn(local, event->globalPosition(), event->pixelDelta(), event->angleDelta(), event->buttons(),
                         event->modifiers(), event->phase(), event->inverted(), event->source(),
                         event->pointingDevice());
        turn.setTimestamp(event->timestamp());
        turn.setAccepted(true);
        QCoreApplication::sendEvent(target, &turn);
        if (turn.isAccepted())
            break;
    }
    // Taken either way: the popup on top is where the turn belongs, never the page or the popups below.
    event->accept();
    return true;
}

} // namespace vorela::theme

#include "moc_popup_wheel.cpp"
