#include "services/app_lifecycle.h"

#include <QGuiApplication>
#include <QWindow>

namespace vorela {

AppLifecycle::AppLifecycle(State initial, QObject *parent) : QObject(parent), m_state(initial) {}

void AppLifecycle::attach(QWindow *window)
{
    m_window = window;
    m_preparing = m_state == State::Resumed && window && !window->isVisible();
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AppLifecycle::readNow);
    if (window) {
        connect(window, &QWindow::visibleChanged, this, &AppLifecycle::readNow);
        connect(window, &QWindow::windowStateChanged, this, &AppLifecycle::readNow);
    }
}

AppLifecycle::State AppLifecycle::map(Qt::ApplicationState appState, bool windowVisible, bool windowMinimised)
{
    if (appState == Qt::ApplicationSuspended)
        return State::Paused;
    if (!windowVisible || windowMinimised)
        return State::Hidden;
    if (appState == Qt::ApplicationActive)
        return State::Resumed;
    return State::Inactive;
}

void AppLifecycle::update(Qt::ApplicationState appState, bool windowVisible, bool windowMinimised)
{
    // A window attached before it is shown is being prepared for its first showing: until then a reading of it
    // hidden is that preparation, not a step away from resumed (which would make its showing a resume).
    if (windowVisible)
        m_preparing = false;
    else if (m_preparing)
        return;
    const State next = map(appState, windowVisible, windowMinimised);
    if (next == State::Resumed)
        m_seenActive = true;
    // A window that was just shown has not received the focus yet; until it has been active once, that
    // reading is not a step away from resumed.
    if (next == State::Inactive && m_state == State::Resumed && !m_seenActive)
        return;
    if (next == m_state)
        return;
    const State previous = m_state;
    m_state = next;
    emit stateChanged(next);
    if (next == State::Resumed && previous != State::Resumed)
        emit resumed();
}

void AppLifecycle::readNow()
{
    const bool visible = m_window && m_window->isVisible();
    const bool minimised = m_window && (m_window->windowStates() & Qt::WindowMinimized);
    update(QGuiApplication::applicationState(), visible, minimised);
}

} // namespace vorela

#include "moc_app_lifecycle.cpp"
