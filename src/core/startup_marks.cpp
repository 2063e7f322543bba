#include "core/startup_marks.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <QQuickWindow>
#include <QThread>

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
    bool firstFrame = false;
    bool settled = false;      // the settled screen is in the item tree
    bool settledDrawn = false; // ... and a frame showing it was drawn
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
    // Queued: the frame is swapped on the render thread (or at the end of the render pass); the marks are taken
    // back on the interface thread, where the idle moment is seen.
    w.frames = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            Watch &w = watch();
            if (!w.firstFrame) {
                w.firstFrame = true;
                startupMark("first-frame");
            }
            if (w.settled && !w.settledDrawn) {
                w.settledDrawn = true;
                waitForIdle();
            }
        },
        Qt::QueuedConnection);
}

void markStartupSettled()
{
    if (!marksWanted())
        return;
    Watch &w = watch();
    if (w.settled)
        return;
    w.settled = true;
    startupMark("settled");
    // The settled screen may need no new frame of its own (nothing changed on screen): ask for one.
    if (w.window)
        w.window->update();
}

} // namespace vorela
