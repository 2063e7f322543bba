#include "core/startup_phase.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QJSEngine>
#include <QQuickWindow>
#include <QThread>

#include <algorithm>

namespace vorela {

StartupPhase &StartupPhase::instance()
{
    static StartupPhase *phase = [] {
        auto *made = new StartupPhase; // lives as long as the process
        made->m_fallback.setSingleShot(true);
        QObject::connect(&made->m_fallback, &QTimer::timeout, made, &StartupPhase::settle);
        return made;
    }();
    return *phase;
}

StartupPhase *StartupPhase::create(QQmlEngine *, QJSEngine *)
{
    StartupPhase *phase = &instance();
    QJSEngine::setObjectOwnership(phase, QJSEngine::CppOwnership);
    return phase;
}

void StartupPhase::begin(int fallbackMs)
{
    const bool was = m_waiting;
    m_waiting = true;
    m_fallback.start(fallbackMs);
    if (!was)
        emit settledChanged();
}

void StartupPhase::settleAfterFirstFrame(QQuickWindow *window)
{
    if (!m_waiting)
        return;
    if (!window) {
        settleWhenIdle();
        return;
    }
    m_frameSeen = false;
    QObject::disconnect(m_frames);
    // Direct: a threaded render loop swaps on its own thread; the rest happens on the interface thread.
    m_frames = connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            if (!m_frameSeen.exchange(true))
                QMetaObject::invokeMethod(this, &StartupPhase::frameShown, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

void StartupPhase::settleWhenIdle()
{
    if (m_waiting)
        watchIdle();
}

void StartupPhase::frameShown()
{
    QObject::disconnect(m_frames);
    if (m_waiting)
        watchIdle();
}

void StartupPhase::watchIdle()
{
    if (m_idle)
        return;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    if (!dispatcher) {
        settle();
        return;
    }
    // The work is posted from the idle moment, not run inside it: the loop wakes for it at once.
    m_idle = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                     [this] { QMetaObject::invokeMethod(this, &StartupPhase::settle, Qt::QueuedConnection); });
    // A loop that is only ever polled (a nested wait that never blocks) has no idle moment to report.
    m_fallback.start(std::min(m_fallback.isActive() ? m_fallback.remainingTime() : idleFallbackMs, idleFallbackMs));
}

void StartupPhase::whenSettled(QObject *context, std::function<void()> work)
{
    if (!work)
        return;
    if (!m_waiting) {
        work();
        return;
    }
    m_pending.push_back({context, std::move(work)});
}

void StartupPhase::settle()
{
    QObject::disconnect(m_idle);
    m_idle = {};
    QObject::disconnect(m_frames);
    m_fallback.stop();
    if (!m_waiting)
        return;
    m_waiting = false;
    // Each piece from the event loop of its own, so input that arrives in between is not held up by all of it.
    std::vector<Pending> pending;
    pending.swap(m_pending);
    for (Pending &p : pending) {
        if (!p.context)
            continue;
        QMetaObject::invokeMethod(
            p.context.data(), [work = std::move(p.work)] { work(); }, Qt::QueuedConnection);
    }
    emit settledChanged();
}

} // namespace vorela

#include "moc_startup_phase.cpp"
