#pragma once

// What the keyboard needs from every screen, in one place: the focus frame shows only while the user works with
// the keyboard (a key pressed since the last click or touch), a control that takes the focus that way is scrolled
// into view in every list and page around it, and Enter on a focused button that does not take Enter itself
// presses it as Space does (Qt's buttons answer Space only). Screens also ask it for their first tab stop.
// A scope that declares `tabTrap: true` (a page over everything) keeps Tab and Shift+Tab inside itself: they go
// round its stops, from the last back to the first.
// When the control with the focus goes away under it (hidden, disabled or destroyed while its screen stays), the
// focus moves on to its neighbour on that screen, or to the screen's first control, rather than to nothing.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QKeyEvent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace vorela::theme {

class KeyboardFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // True from a key press until the next mouse press or touch: focus frames are drawn only then.
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    // What a screen reader is told of a control that cannot be used now, as its description: Qt 6.4 gives
    // assistive technology no disabled state for a Qt Quick item.
    Q_PROPERTY(QString disabledText READ disabledText CONSTANT)
    // True while assistive technology listens (a screen reader, or a test reading the accessible tree). Names
    // that cost a walk over a control's own labels are made only then, not for every row a list fills.
    Q_PROPERTY(bool assistiveActive READ assistiveActive NOTIFY assistiveActiveChanged)

public:
    // The process-wide instance; it watches every window from its first use.
    static KeyboardFocus &instance();
    static KeyboardFocus *create(QQmlEngine *, QJSEngine *);

    bool shown() const { return m_shown; }
    bool assistiveActive() const;
    static QString disabledText() { return QStringLiteral("غیرفعال"); }
    void setShown(bool shown);

    // Scrolls every list and page that holds `item` so that the item stands inside it, with a small margin.
    Q_INVOKABLE void reveal(QQuickItem *item) const;
    // The first control inside `scope` that Tab stops at (visible, enabled), or null.
    Q_INVOKABLE QQuickItem *firstIn(QQuickItem *scope) const;
    // Gives the focus to that control, as Tab would; false when `scope` holds none.
    Q_INVOKABLE bool focusFirst(QQuickItem *scope) const;
    // For a sheet or dialog just opened: unless a control inside `scope` has the focus already (one that asked
    // for it), gives it to the first one, as focusFirst does; false when it holds none.
    Q_INVOKABLE bool enter(QQuickItem *scope) const;
    // A click on `button` as a screen reader's or switch's Press asks it: the button is pressed and released as
    // Space presses it (a checkable one toggles), when it is shown and enabled; false otherwise.
    Q_INVOKABLE bool press(QQuickItem *button) const;
    // Moves the focus to the next (or previous) stop inside `scope` after the control that has it, from the last
    // round to the first; false when `scope` holds no stop.
    Q_INVOKABLE bool cycle(QQuickItem *scope, bool forward) const;
    // Up and Down in a list of rows: the focus moves from `item` to the next (or previous) stop of the Tab chain;
    // false when there is none.
    Q_INVOKABLE bool step(QQuickItem *item, bool forward) const;
    // Up and Down in a list whose rows hold buttons of their own: from the row `row` (the control, or the card a
    // focus target fills) to the next (or previous) row, past the buttons inside them; false when there is none.
    Q_INVOKABLE bool stepRow(QQuickItem *row, bool forward) const;
    // Gives the focus to `item` as Tab would while the keyboard is in use (so that its frame shows), quietly
    // otherwise, when it is still there, visible and enabled; false otherwise.
    Q_INVOKABLE bool focusItem(QQuickItem *item) const;

signals:
    void shownChanged();
    void assistiveActiveChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Not default-constructible, so that QML calls create() instead of making an instance of its own.
    explicit KeyboardFocus(QObject *parent);
    bool pressFocusedButton(QQuickItem *target, QKeyEvent *event);

    // The last control of a window that had the focus as a stop of the Tab chain, and where it stood then.
    struct Held
    {
        QPointer<QQuickItem> stop;
        // Its parent and the focus scopes around it, nearest first: where it stood, should it be destroyed, with
        // its box in each (in a list's content, for a list).
        QList<QPointer<QQuickItem>> around;
        QList<QRectF> boxes;
        // The stops after it and before it on its page then, nearest first.
        QList<QPointer<QQuickItem>> after;
        QList<QPointer<QQuickItem>> before;
        QMetaObject::Connection shown;
        bool pending = false;
        int retries = 0; // looks again for the control that took a destroyed one's place
    };
    void watch(QQuickWindow *window);
    void focusMoved(QQuickWindow *window);
    void recoverLater(QQuickWindow *window);
    void recover(QQuickWindow *window);

    bool m_shown = false;
    QHash<QQuickWindow *, Held> m_held;
};

} // namespace vorela::theme
