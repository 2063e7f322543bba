#include "core/theme/keyboard_focus.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QJSEngine>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>

namespace vorela::theme {

namespace {

// Room left between a revealed control and the edge of the view that scrolls.
constexpr qreal kRevealMargin = 12;

// How long after a control took the focus it is brought into view once more.
constexpr int kSettleMs = 150;

qreal realProperty(const QObject *object, const char *name) { return object->property(name).toReal(); }

// The scroll position that brings [start, end] (in the view's coordinates) inside a view `size` long, from `now`,
// held within the view's extent.
qreal revealedPosition(qreal start, qreal end, qreal size, qreal now, qreal least, qreal most)
{
    qreal shift = 0;
    if (end - start + 2 * kRevealMargin > size || start < kRevealMargin)
        shift = start - kRevealMargin;
    else if (end > size - kRevealMargin)
        shift = end - (size - kRevealMargin);
    if (shift == 0)
        return now;
    return std::clamp(now + shift, least, std::max(least, most));
}

bool isEnterKey(const QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

} // namespace

KeyboardFocus::KeyboardFocus(QObject *parent) : QObject(parent) {}

KeyboardFocus &KeyboardFocus::instance()
{
    static KeyboardFocus *focus = [] {
        auto *made = new KeyboardFocus(QCoreApplication::instance());
        if (QCoreApplication *app = QCoreApplication::instance())
            app->installEventFilter(made);
        return made;
    }();
    return *focus;
}

KeyboardFocus *KeyboardFocus::create(QQmlEngine *, QJSEngine *)
{
    KeyboardFocus *focus = &instance();
    QJSEngine::setObjectOwnership(focus, QJSEngine::CppOwnership);
    return focus;
}

void KeyboardFocus::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    emit shownChanged();
}

bool KeyboardFocus::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Shift && key->key() != Qt::Key_Control && key->key() != Qt::Key_Alt
            && key->key() != Qt::Key_Meta)
            setShown(true);
        if (auto *item = qobject_cast<QQuickItem *>(watched); item && isEnterKey(key) && !key->isAutoRepeat())
            return pressFocusedButton(item, key);
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        if (!event->spontaneous() && !qobject_cast<QWindow *>(watched))
            return false;
        setShown(false);
        return false;
    case QEvent::FocusIn: {
        auto *item = qobject_cast<QQuickItem *>(watched);
        if (!item || !m_shown || static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
            return false;
        // After the change of focus has run its course (a page or a sheet still laying itself out), and once more
        // a little later, when what loads above the control (a card filled in, a note shown) has moved it.
        QPointer<QQuickItem> guarded(item);
        const auto revealIfFocused = [this, guarded] {
            if (guarded && guarded->hasActiveFocus())
                reveal(guarded);
        };
        QMetaObject::invokeMethod(this, revealIfFocused, Qt::QueuedConnection);
        QTimer::singleShot(kSettleMs, this, revealIfFocused);
        return false;
    }
    default:
        return false;
    }
}

// A key event climbs from the focused item through its parents until one takes it. When Enter reaches a parent of
// a focused button, the button has declined it: press it as Space would, and the climb ends there.
bool KeyboardFocus::pressFocusedButton(QQuickItem *target, QKeyEvent *event)
{
    QQuickWindow *window = target->window();
    QQuickItem *focused = window ? window->activeFocusItem() : nullptr;
    if (!focused || focused == target || !focused->inherits("QQuickAbstractButton") || !focused->isEnabled()
        || !focused->isVisible() || !target->isAncestorOf(focused))
        return false;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(focused, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(focused, &release);
    event->accept();
    return true;
}

void KeyboardFocus::reveal(QQuickItem *item) const
{
    if (!item)
        return;
    for (QQuickItem *view = item->parentItem(); view; view = view->parentItem()) {
        if (!view->inherits("QQuickFlickable"))
            continue;
        auto *content = view->property("contentItem").value<QQuickItem *>();
        if (!content || !content->isAncestorOf(item))
            continue;
        const QRectF box = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
        const qreal originY = realProperty(view, "originY");
        const qreal leastY = originY - realProperty(view, "topMargin");
        const qreal mostY = originY + realProperty(view, "contentHeight") + realProperty(view, "bottomMargin")
                            - view->height();
        const qreal y = realProperty(view, "contentY");
        const qreal newY = revealedPosition(box.top(), box.bottom(), view->height(), y, leastY, mostY);
        if (newY != y && realProperty(view, "contentHeight") > view->height())
            view->setProperty("contentY", newY);
        const qreal originX = realProperty(view, "originX");
        const qreal leastX = originX - realProperty(view, "leftMargin");
        const qreal mostX = originX + realProperty(view, "contentWidth") + realProperty(view, "rightMargin")
                            - view->width();
        const qreal x = realProperty(view, "contentX");
        const qreal newX = revealedPosition(box.left(), box.right(), view->width(), x, leastX, mostX);
        if (newX != x && realProperty(view, "contentWidth") > view->width())
            view->setProperty("contentX", newX);
    }
}

QQuickItem *KeyboardFocus::firstIn(QQuickItem *scope) const
{
    if (!scope || !scope->isVisible())
        return nullptr;
    // The chain runs depth first from the scope: its own first stop comes next, when it has one.
    QQuickItem *next = scope->nextItemInFocusChain(true);
    return next && next != scope && scope->isAncestorOf(next) ? next : nullptr;
}

bool KeyboardFocus::focusFirst(QQuickItem *scope) const
{
    return focusItem(firstIn(scope));
}

bool KeyboardFocus::enter(QQuickItem *scope) const
{
    if (!scope || !scope->window())
        return false;
    QQuickItem *focused = scope->window()->activeFocusItem();
    if (focused && focused != scope && scope->isAncestorOf(focused) && focused->activeFocusOnTab())
        return true;
    return focusFirst(scope);
}

bool KeyboardFocus::step(QQuickItem *item, bool forward) const
{
    QQuickItem *next = item ? item->nextItemInFocusChain(forward) : nullptr;
    if (!next || next == item)
        return false;
    next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return next->hasActiveFocus();
}

bool KeyboardFocus::focusItem(QQuickItem *item) const
{
    if (!item || !item->isVisible() || !item->isEnabled() || !item->window())
        return false;
    // As Tab would while the keyboard is in use; otherwise quietly, so that no control shows a keyboard's focus
    // to someone using the mouse (the style's own focus marks follow the reason).
    item->forceActiveFocus(m_shown ? Qt::TabFocusReason : Qt::OtherFocusReason);
    return item->hasActiveFocus();
}

} // namespace vorela::theme
