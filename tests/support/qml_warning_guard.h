#pragma once

// Screen tests fail on any warning the QML engine prints while they run: a binding that throws (ReferenceError,
// TypeError), a value that cannot be assigned, a binding loop, a component that does not load, a console.warn.
// Such a warning is a fault of the screen even when every check of the test passes, so it is reported as a
// failure of the test function that was running (or, for one printed on another thread, of the one running when
// it reaches the interface thread). The message is still printed as usual.
//
// A warning that comes from Qt itself and cannot be mended in our QML is allowed by one pattern in
// qml_warning_guard.cpp, with the reason beside it; nothing else is filtered. A test that provokes a QML warning
// on purpose says so with expectQmlWarning() (QTest::ignoreMessage is not seen here).

#include <QRegularExpression>

namespace vorela::testing {

// Installs the guard for the rest of the test run (once; later calls do nothing). Call from a test function,
// after QTest has set up its own message handler (the rigs and prepareQuickTests() do).
void installQmlWarningGuard();

// Whether `message` of `category` at `type` is one the guard turns into a failure (allowed ones excluded).
bool isQmlWarning(QtMsgType type, const char *category, const QString &message);

// The next warning matching `pattern` is expected: it is printed but fails nothing.
void expectQmlWarning(const QRegularExpression &pattern);

} // namespace vorela::testing
