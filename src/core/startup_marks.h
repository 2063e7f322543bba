#pragma once

class QObject;
class QQuickWindow;

namespace vorela {

// When VORELA_STARTUP_MARKS is set, start-up prints lines "vorela-mark <name> <t>" on the error stream, where
// <t> is the monotonic clock in milliseconds (CLOCK_MONOTONIC, the clock QElapsedTimer reads, so another
// process can subtract its own launch time). bench/startup reads them. Nothing is printed otherwise.

// One named step of the start-up is done ("store", "palette", ...).
void startupMark(const char *name);

// Prints "first-frame" once the window has drawn its first frame, and "idle" when the event loop first has
// nothing left to do after a frame that shows the settled screen (see markStartupSettled); without a call to
// markStartupSettled, the first frame counts as settled.
void watchStartupMarks(QQuickWindow *window, bool waitForSettled = false);

// The window's first real screen (not a loading spinner) is in place; the next frame drawn shows it.
void markStartupSettled();

} // namespace vorela
