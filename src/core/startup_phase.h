#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <functional>
#include <vector>

class QJSEngine;
class QQmlEngine;
class QQuickWindow;

namespace vorela {

// The start-up's first frame comes first: work that nothing on it needs (the open sequence's sync and
// reschedules, the tray, the media controls, the network's first requests, the background music) waits until
// the window has shown that frame and the event loop has then run dry once, so the screen is drawn and answers
// input before any of it starts. A window that starts hidden draws no frame: then the wait ends at the first
// idle moment. When no start-up began a wait (tests, tools, a later sign-in), everything runs at once.
//
// Used on the interface thread only (the frame is noticed wherever it is swapped). QML reads `settled` (the
// background picture is decoded once the first frame is up).
class StartupPhase : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool settled READ isSettled NOTIFY settledChanged)

public:
    static StartupPhase &instance();
    static StartupPhase *create(QQmlEngine *, QJSEngine *);
    bool isSettled() const { return !m_waiting; }

    // The first frame is still to come.
    bool waiting() const { return m_waiting; }

    // From now on, work handed to whenSettled waits. Should the wait not end within `fallbackMs` (a window never
    // exposed, an event loop never idle), it ends all the same.
    void begin(int fallbackMs = 2000);
    // The wait ends at the event loop's first idle moment after `window` swapped its first frame (at most
    // idleFallbackMs after the frame).
    void settleAfterFirstFrame(QQuickWindow *window);
    // The wait ends at the event loop's first idle moment from now (a start without a window shown; at most
    // idleFallbackMs from now).
    void settleWhenIdle();

    // Runs `work` once the wait is over (in the order given, each from the event loop), or now when there is
    // no wait. Dropped when `context` is destroyed first.
    void whenSettled(QObject *context, std::function<void()> work);

    // Ends the wait now (the fallback; tests).
    void settle();

signals:
    void settledChanged();

private:
    StartupPhase() = default;
    void frameShown();
    void watchIdle();

    // After the frame (or for a hidden start), the longest wait for the event loop to go idle.
    static constexpr int idleFallbackMs = 50;

    struct Pending
    {
        QPointer<QObject> context;
        std::function<void()> work;
    };

    bool m_waiting = false;
    std::atomic<bool> m_frameSeen{false};
    std::vector<Pending> m_pending;
    QMetaObject::Connection m_frames;
    QMetaObject::Connection m_idle;
    QTimer m_fallback;
};

} // namespace vorela
