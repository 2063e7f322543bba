#pragma once

class QQuickWindow;

namespace vorela {

// When VORELA_STARTUP_MARKS is set, prints "vorela-mark first-frame" once the window has drawn its first
// frame and "vorela-mark idle" when the event loop first has nothing left to do after it (bench/startup reads
// these lines). Does nothing otherwise.
void watchStartupMarks(QQuickWindow *window);

} // namespace vorela
