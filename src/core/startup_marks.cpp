#include "core/startup_marks.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <ctime>

namespace vorela {

namespace {

bool marksWanted()
{
    static const bool wanted = qEnvironmentVariableIsSet("VORELA_STARTUP_MARKS");
    return wanted;
}

struct Watch
{
    QPointer<QQuickWindow> window;
    // Set on the interface thread and read where frames are swapped (the render thread of a threaded loop).
    std::atomic<bool> firstFrame{false};
    std::atomic<bool> settled{false};      // the settled screen is in the item tree
    std::atomic<bool> settledDrawn{false}; // ... and a frame rendered after that was swapped
    bool idle = false;
    QMetaObject::Connection frames;
    QMetaObject::Connection blocks;
};

Watch &watch()
{
    static Watch w;
    return w;
}

void waitForIdle()
{
    Watch &w = watch();
    if (w.idle || w.blocks)
        return;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    if (!dispatcher)
        return;
    w.blocks = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] {
        Watch &w = watch();
        QObject::disconnect(w.blocks);
        QObject::disconnect(w.frames);
        w.idle = true;
        startupMark("idle");
    });
}

} // namespace

void startupMark(const char *name)
{
    if (!marksWanted())
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "vorela-mark %s %.3f\n", name, double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6);
    std::fflush(stderr);
}

void watchStartupMarks(QQuickWindow *window, bool waitForSettled)
{
    if (!window || !marksWanted())
        return;
    Watch &w = watch();
    w.window = window;
    if (!waitForSettled)
        w.settled = true;
    // Direct: the frame is seen where it is swapped, so that only a frame rendered after the screen settled
    // counts as showing it (a frame of the loading screen swapped meanwhile does not). The idle moment is then
    // looked for on the interface thread.
    w.frames = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            Watch &w = watch();
            if (!w.firstFrame.exchange(true))
                startupMark("first-frame");
            if (w.settled && !w.settledDrawn.exchange(true))
                QMetaObject::invokeMethod(qApp, &waitForIdle, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

void markStartupSettled()
{
    if (!marksWanted())
        return;
    Watch &w = watch();
    if (w.settled.exchange(true))
        return;
    startupMark("settled");
    // The settled screen may need no new frame of its own (nothing changed on screen): ask for one.
    if (w.window)
        w.window->update();
}

} // namespace vorela
