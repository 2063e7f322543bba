#pragma once

// One place that turns Qt's application and window states into the application's lifecycle: resumed (the
// window is shown and active), inactive (shown, another window has the focus), hidden (hidden or minimised)
// and paused (the platform suspended the application).

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QWindow;

namespace vorela {

class AppLifecycle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The start-up owns the lifecycle adapter")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
public:
    enum class State { Resumed, Inactive, Hidden, Paused };
    Q_ENUM(State)

    // `initial` is what the start-up knows: resumed for a window it shows, hidden for one that starts hidden.
    explicit AppLifecycle(State initial, QObject *parent = nullptr);

    // Follows the application's state and the window's visibility and minimised state from now on.
    void attach(QWindow *window);

    State state() const { return m_state; }
    static State map(Qt::ApplicationState appState, bool windowVisible, bool windowMinimised);

    // Takes one reading of the inputs; emits stateChanged (and resumed) only on a change.
    void update(Qt::ApplicationState appState, bool windowVisible, bool windowMinimised);

signals:
    void stateChanged(vorela::AppLifecycle::State state);
    // The application came back: the window is shown and active again after having been otherwise.
    void resumed();

private:
    void readNow();

    QPointer<QWindow> m_window;
    State m_state;
    bool m_seenActive = false;
    bool m_preparing = false; // attached hidden, to be shown: see update()
};

} // namespace vorela
