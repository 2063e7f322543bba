#pragma once

// The one-line messages at the bottom of the window (the snack bar), and the guard that every C++ call made
// from QML runs inside, so that no failure reaches the event loop.

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>

class QQmlEngine;
class QJSEngine;

namespace vorela {

class Messages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static Messages &instance();
    static Messages *create(QQmlEngine *, QJSEngine *);

    // Replaces any message that is showing with `text`, shown as plain text, for `durationMs` (the snack bar's
    // standard time when 0). Every controller and every screen shows its messages here, never through a window
    // it would have to find first.
    Q_INVOKABLE void showMessage(const QString &text, int durationMs = 0);
    // A message with an action: it stays until the user taps `actionLabel` (then `action` is called) or closes it.
    Q_INVOKABLE void showActionMessage(const QString &text, const QString &actionLabel, const QJSValue &action);
    Q_INVOKABLE void hideMessage();

signals:
    void messageRequested(const QString &text, int durationMs);
    void actionMessageRequested(const QString &text, const QString &actionLabel, const QJSValue &action);
    void hideRequested();

private:
    // Only the process-wide instance exists (a default-constructible singleton would be made anew by QML).
    Messages() = default;
};

namespace boundary {
// Prints one line naming `where` and the failure, and shows the user a message: the failure's own text when it
// is written for the user (Persian), otherwise a general one.
void report(const char *where, const std::exception &error);
void reportUnknown(const char *where);
// The message shown for a failure whose own text is not meant for the user.
QString generalFailureText();
// Whether a failure's text is written for the user (Persian) rather than a developer's sentence.
bool writtenForTheUser(const QString &text);
// What the user is told of `error`: its own text when written for the user, otherwise `fallback` (the general
// text when empty).
QString userText(const std::exception &error, const QString &fallback = {});
} // namespace boundary

// Runs `work` and keeps every failure inside: true when it finished, false when it failed (and was reported).
template<typename F> bool guarded(const char *where, F &&work)
{
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        boundary::report(where, e);
    } catch (...) {
        boundary::reportUnknown(where);
    }
    return false;
}

} // namespace vorela
