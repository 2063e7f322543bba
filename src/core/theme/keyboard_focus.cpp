#include "core/theme/keyboard_focus.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QJSEngine>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <functional>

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

// How many stops on each side of the focused control are kept in mind for the day it is destroyed: enough to
// step past the rest of its own row (a task tile's tick boxes, timer and menu) to the next one.
constexpr int kStopsAfter = 16;
constexpr int kStopsBefore = 4;
// How many more times a destroyed control's place is looked at for the control that took it.
constexpr int kRecoverRetries = 4;

bool isStop(const QQuickItem *item)
{
    return item && item->activeFocusOnTab() && item->isVisible() && item->isEnabled();
}

// A page of the window's stack, a tab of the shell's stack, a sheet or dialog, or the window's root: the unit a
// lost focus is looked for in.
bool isPage(const QQuickItem *item)
{
    const QQuickItem *parent = item->parentItem();
    return !parent || item->inherits("QQuickPopupItem") || parent->inherits("QQuickStackView")
           || parent->inherits("QQuickStackLayout");
}

QQuickItem *pageOf(QQuickItem *item)
{
    for (QQuickItem *up = item; up; up = up->parentItem()) {
        if (isPage(up))
            return up;
    }
    return nullptr;
}

// Whether the item is hidden with a whole page, tab or sheet: whoever closed that hands the focus on.
bool hiddenWithPage(QQuickItem *item)
{
    for (QQuickItem *up = item; up && !up->isVisible(); up = up->parentItem()) {
        if (isPage(up))
            return true;
    }
    return false;
}

// Up to `count` stops of the Tab chain from `item` one way, on `page`, outside `item` itself, nearest first.
QList<QQuickItem *> stopsFrom(QQuickItem *item, QQuickItem *page, bool forward, int count)
{
    QList<QQuickItem *> stops;
    QQuickItem *at = item;
    // The chain goes round the whole window; a few more steps than stops wanted allow for those skipped.
    for (int step = 0; step < 4 * count && stops.size() < count; ++step) {
        QQuickItem *next = at->nextItemInFocusChain(forward);
        if (!next || next == at || next == item)
            break;
        at = next;
        if (!page->isAncestorOf(next) || item->isAncestorOf(next))
            continue;
        if (!stops.contains(next))
            stops << next;
    }
    return stops;
}

// What a box in `item` is measured against: a list's (a page's) content, which moves as it scrolls, else the
// item itself.
QQuickItem *frameOf(QQuickItem *item)
{
    if (item->inherits("QQuickFlickable")) {
        if (auto *content = item->property("contentItem").value<QQuickItem *>())
            return content;
    }
    return item;
}

QRectF boxIn(QQuickItem *item, QQuickItem *frame)
{
    return item->mapRectToItem(frame, QRectF(0, 0, item->width(), item->height()));
}

// The stop inside `scope` nearest to `box` (in frameOf(scope)), the distance between the boxes' middles.
QQuickItem *nearestStop(QQuickItem *scope, const QRectF &box, const std::function<bool(QQuickItem *)> &fits)
{
    QQuickItem *frame = frameOf(scope);
    // A list lays its rows out again when the next frame is prepared: now, so that the rows left stand where
    // they will be seen.
    scope->ensurePolished();
    QQuickItem *best = nullptr;
    qreal bestDistance = 0;
    QQuickItem *at = scope;
    for (int step = 0; step < 400; ++step) {
        QQuickItem *next = at->nextItemInFocusChain(true);
        if (!next || next == at || !scope->isAncestorOf(next))
            break;
        at = next;
        if (!fits(next))
            continue;
        const QPointF apart = boxIn(next, frame).center() - box.center();
        const qreal distance = apart.x() * apart.x() + apart.y() * apart.y();
        if (!best || distance < bestDistance) {
            best = next;
            bestDistance = distance;
        }
    }
    return best;
}

// The innermost scope around `item` (itself included) that keeps Tab inside itself, or null.
QQuickItem *tabTrapOf(QQuickItem *item)
{
    for (QQuickItem *up = item; up; up = up->parentItem()) {
        if (up->isVisible() && up->property("tabTrap").toBool())
            return up;
    }
    return nullptr;
}

// Every stop inside `scope`, in the order of the Tab chain.
QList<QQuickItem *> stopsIn(QQuickItem *scope)
{
    QList<QQuickItem *> stops;
    QQuickItem *at = scope;
    for (int step = 0; step < 400; ++step) {
        QQuickItem *next = at->nextItemInFocusChain(true);
        if (!next || next == at || next == scope || !scope->isAncestorOf(next) || stops.contains(next))
            break;
        at = next;
        if (isStop(next))
            stops << next;
    }
    return stops;
}

bool isEnterKey(const QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

} // namespace

namespace {

// What assistive technology last announced, heard from the start of the process: the platform reports only its
// own bridge's state (none offscreen), and an announcement made before the first control exists must count.
// The instance is told of each change.
struct AssistiveAnnouncements : QAccessible::ActivationObserver
{
    bool active = false;
    QPointer<KeyboardFocus> focus;
    void accessibilityActiveChanged(bool now) override
    {
        if (now == active)
            return;
        active = now;
        if (focus)
            emit focus->assistiveActiveChanged();
    }
};
AssistiveAnnouncements &assistiveAnnouncements()
{
    static auto *heard = [] {
        auto *made = new AssistiveAnnouncements; // never removed: announcements may come until the very end
        QAccessible::installActivationObserver(made);
        return made;
    }();
    return *heard;
}
const bool assistiveAnnouncementsHeard = (assistiveAnnouncements(), true);

} // namespace

KeyboardFocus::KeyboardFocus(QObject *parent) : QObject(parent)
{
    assistiveAnnouncements().focus = this;
}

bool KeyboardFocus::assistiveActive() const
{
    return QAccessible::isActive() || assistiveAnnouncements().active;
}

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
        auto *item = qobject_cast<QQuickItem *>(watched);
        if (item && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && item->window()
            && item == item->window()->activeFocusItem()) {
            if (QQuickItem *trap = tabTrapOf(item)) {
                const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
                cycle(trap, forward);
                key->accept();
                return true;
            }
        }
        if (item && isEnterKey(key) && !key->isAutoRepeat())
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
        if (item && item->window())
            watch(item->window());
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

void KeyboardFocus::watch(QQuickWindow *window)
{
    if (m_held.contains(window))
        return;
    m_held.insert(window, Held{});
    connect(window, &QQuickWindow::activeFocusItemChanged, this, [this, window] { focusMoved(window); });
    connect(window, &QObject::destroyed, this, [this, window] { m_held.remove(window); });
}

// Called at each change of a window's focus: a control that takes it is kept in mind, with where it stands; a
// change that leaves the focus on no control may have lost it.
void KeyboardFocus::focusMoved(QQuickWindow *window)
{
    auto found = m_held.find(window);
    if (found == m_held.end())
        return;
    Held &held = *found;
    QObject::disconnect(held.shown);
    QQuickItem *now = window->activeFocusItem();
    if (!isStop(now)) {
        // The control that had it may be in the middle of its destruction: look at it once things have settled.
        if (!held.around.isEmpty())
            recoverLater(window);
        return;
    }
    held.stop = now;
    held.retries = 0;
    held.around.clear();
    held.boxes.clear();
    held.after.clear();
    held.before.clear();
    for (QQuickItem *up = now->parentItem(); up; up = up->parentItem()) {
        if (up == now->parentItem() || up->isFocusScope()) {
            held.around << up;
            held.boxes << boxIn(now, frameOf(up));
        }
    }
    if (QQuickItem *page = pageOf(now)) {
        for (QQuickItem *stop : stopsFrom(now, page, true, kStopsAfter))
            held.after << stop;
        for (QQuickItem *stop : stopsFrom(now, page, false, kStopsBefore))
            held.before << stop;
    }
    // Qt leaves the focus on a control that is hidden (it would go on taking the keys): that is a loss too.
    const QPointer<QQuickWindow> guarded(window);
    held.shown = connect(now, &QQuickItem::visibleChanged, this, [this, guarded] {
        if (guarded)
            recoverLater(guarded);
    });
}

// Two turns of the event loop later: a page closed, a tab opened or a sheet closed hands the focus on in the
// turn it happens or the next (Qt.callLater), and that is no loss.
void KeyboardFocus::recoverLater(QQuickWindow *window)
{
    auto found = m_held.find(window);
    if (found == m_held.end() || found->pending)
        return;
    found->pending = true;
    const QPointer<QQuickWindow> guarded(window);
    QMetaObject::invokeMethod(
        this,
        [this, guarded] {
            QMetaObject::invokeMethod(
                this,
                [this, guarded] {
                    if (guarded)
                        recover(guarded);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void KeyboardFocus::recover(QQuickWindow *window)
{
    auto found = m_held.find(window);
    if (found == m_held.end())
        return;
    Held &held = *found;
    held.pending = false;
    QQuickItem *now = window->activeFocusItem();
    QQuickItem *lost = held.stop;
    // A row a list let go of lasts until its deferred deletion, out of the scene (still saying it is visible and
    // enabled): it is as good as destroyed.
    if (lost && lost->window() != window)
        lost = nullptr;
    if (!window->isVisible() || !now || isStop(now) || (lost && lost->isVisible() && lost->isEnabled()))
        return;
    // Where the lost control stood: itself while it lasts, else the nearest of what held it that is left.
    QQuickItem *place = lost;
    QRectF box;
    for (qsizetype i = 0; !place && i < held.around.size(); ++i) {
        QQuickItem *up = held.around.at(i);
        if (up && up->window() == window) {
            place = up;
            box = held.boxes.at(i);
        }
    }
    // The focus fell from it to what holds it (or stays on it, hidden, or went to a part of a list that is no
    // control); anywhere else it was moved on purpose.
    if (!place || (now != lost && now != place && !now->isAncestorOf(place) && !place->isAncestorOf(now))
        || hiddenWithPage(place))
        return;
    QQuickItem *page = pageOf(place);
    if (!page)
        return;
    const auto fits = [page, lost](QQuickItem *item) {
        return item && item != lost && isStop(item) && page->isAncestorOf(item) && !(lost && lost->isAncestorOf(item));
    };
    QQuickItem *target = nullptr;
    // Destroyed (a row deleted, a list made anew): the control that now stands nearest to where it stood, in what
    // held it (the row that took its place, the row before the last one).
    if (!lost && place != page)
        target = nearestStop(place, box, fits);
    // Else its neighbour in the Tab chain, the next one first, then the one before it; found afresh while the
    // control lasts.
    QList<QQuickItem *> near;
    if (lost) {
        near << stopsFrom(lost, page, true, 1) << stopsFrom(lost, page, false, 1);
    } else {
        for (const auto &stop : std::as_const(held.after))
            near << stop.data();
        for (const auto &stop : std::as_const(held.before))
            near << stop.data();
    }
    for (qsizetype i = 0; !target && i < near.size(); ++i) {
        if (fits(near.at(i)))
            target = near.at(i);
    }
    // Else the first control of the nearest scope around it that has one, up to its page.
    for (QQuickItem *scope = place->parentItem(); !target && scope; scope = scope->parentItem()) {
        if (scope->isFocusScope() || scope == page) {
            if (QQuickItem *first = firstIn(scope); fits(first))
                target = first;
        }
        if (scope == page)
            break;
    }
    if (target) {
        held.retries = 0;
        focusItem(target);
        return;
    }
    // The rows that take its place may not be made yet (a list fills itself when its next frame is prepared,
    // which a busy machine can put off): look again a few turns later.
    if (!lost && held.retries < kRecoverRetries) {
        ++held.retries;
        recoverLater(window);
        return;
    }
    held.retries = 0;
    // No control left on the page: the keys go to the scope around it rather than to a hidden control.
    if (now == lost) {
        for (QQuickItem *scope = lost->parentItem(); scope; scope = scope->parentItem()) {
            if (scope->isFocusScope() && scope->isVisible()) {
                scope->forceActiveFocus(Qt::OtherFocusReason);
                break;
            }
        }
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

bool KeyboardFocus::press(QQuickItem *button) const
{
    if (!button || !button->isVisible() || !button->isEnabled() || !button->window())
        return false;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(button, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(button, &release);
    return true;
}

bool KeyboardFocus::cycle(QQuickItem *scope, bool forward) const
{
    if (!scope || !scope->window())
        return false;
    const QList<QQuickItem *> stops = stopsIn(scope);
    if (stops.isEmpty())
        return false;
    QQuickItem *focused = scope->window()->activeFocusItem();
    qsizetype at = -1;
    for (QQuickItem *up = focused; up && at < 0 && up != scope; up = up->parentItem())
        at = stops.indexOf(up);
    const qsizetype count = stops.size();
    const qsizetype next = at < 0 ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
    QQuickItem *target = stops.at(next);
    target->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return target->hasActiveFocus();
}

bool KeyboardFocus::step(QQuickItem *item, bool forward) const
{
    QQuickItem *next = item ? item->nextItemInFocusChain(forward) : nullptr;
    if (!next || next == item)
        return false;
    next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return next->hasActiveFocus();
}

bool KeyboardFocus::stepRow(QQuickItem *row, bool forward) const
{
    if (!row)
        return false;
    // The first stop one way outside the row.
    QQuickItem *found = nullptr;
    QQuickItem *at = row;
    for (int i = 0; i < 400 && !found; ++i) {
        QQuickItem *next = at->nextItemInFocusChain(forward);
        if (!next || next == row)
            break;
        at = next;
        if (isStop(next) && !row->isAncestorOf(next))
            found = next;
    }
    if (!found)
        return false;
    // When it stands in a row made like this one (a delegate of the same list, the button of a row above), the
    // step lands on that row's first stop: the row itself.
    QQuickItem *common = row->parentItem();
    while (common && !common->isAncestorOf(found))
        common = common->parentItem();
    QQuickItem *side = row;
    while (side && side->parentItem() != common)
        side = side->parentItem();
    QQuickItem *other = found;
    while (other && other->parentItem() != common)
        other = other->parentItem();
    QQuickItem *target = found;
    if (side && other && other != found && qstrcmp(side->metaObject()->className(), other->metaObject()->className()) == 0) {
        if (isStop(other))
            target = other;
        else if (QQuickItem *first = firstIn(other); isStop(first))
            target = first;
    }
    target->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return target->hasActiveFocus();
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

#include "moc_keyboard_focus.cpp"
