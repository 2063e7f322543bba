#include "qml_warning_guard.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QtTest>

namespace vorela::testing {

namespace {

// Warnings of Qt's own making that no QML of ours can avoid, each with its reason. Keep this list short: a
// warning that our QML causes is mended there, never listed here.
const QList<QRegularExpression> &allowed()
{
    static const QList<QRegularExpression> patterns = {
    };
    return patterns;
}

// What the QML engine prints: its errors and warnings begin with the file they belong to (a resource, a local
// file, or none known); the console and the engine's own categories; and the kinds of message a binding or an
// assignment gives wherever it is printed from.
const QRegularExpression &locatedInQml()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(qrc:/|file:/|<Unknown File>)|^QQml)"));
    return pattern;
}

const QRegularExpression &qmlKinds()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(ReferenceError|TypeError|Unable to assign|Binding loop detected)"));
    return pattern;
}

QMutex expectedMutex;
QList<QRegularExpression> expected;

bool takeExpected(const QString &message)
{
    QMutexLocker lock(&expectedMutex);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (expected[i].match(message).hasMatch()) {
            expected.removeAt(i);
            return true;
        }
    }
    return false;
}

QtMessageHandler previous = nullptr;

void fail(const QString &message)
{
    if (!QTest::currentTestFunction()) {
        // Between test functions there is nothing to fail; it stays on the console, marked.
        fprintf(stderr, "QML warning outside a test function: %s\n", qPrintable(message));
        return;
    }
    QTest::qFail(qPrintable(QStringLiteral("A QML warning was printed: ") + message), __FILE__, __LINE__);
}

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previous)
        previous(type, context, message);
    if (!isQmlWarning(type, context.category, message) || takeExpected(message))
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        fail(message);
    else
        QMetaObject::invokeMethod(app, [message] { fail(message); }, Qt::QueuedConnection);
}

} // namespace

bool isQmlWarning(QtMsgType type, const char *category, const QString &message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg)
        return false;
    for (const QRegularExpression &pattern : allowed()) {
        if (pattern.match(message).hasMatch())
            return false;
    }
    const QLatin1StringView name(category ? category : "");
    if (name == QLatin1String("qml") || name == QLatin1String("js") || name.startsWith(QLatin1String("qt.qml")))
        return true;
    return locatedInQml().match(message).hasMatch() || qmlKinds().match(message).hasMatch();
}

void installQmlWarningGuard()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    previous = qInstallMessageHandler(handle);
}

void expectQmlWarning(const QRegularExpression &pattern)
{
    QMutexLocker lock(&expectedMutex);
    expected.append(pattern);
}

} // namespace vorela::testing
