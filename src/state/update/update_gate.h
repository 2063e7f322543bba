#pragma once

// Whether the service has retired the installed version (its remote settings' `minVersion`), and the forced-update
// screen's one action: opening the installer's download address in the browser.

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vorela {

namespace version {
// The numeric parts of a version text such as "1.4.2+17": the text before the first "+", trimmed, split at ".",
// each piece trimmed and read as a decimal integer (0 when it is not one), padded with 0 to at least three parts.
QList<qint64> parts(const QString &text);
// True when `installed` is older than `minimum` in its first three parts; later parts and build numbers are
// ignored.
bool isOlder(const QString &installed, const QString &minimum);
// The gate's answer: a blank installed version (unknown) never forces an update.
bool updateRequired(const QString &installed, const QString &minimum);
} // namespace version

class UpdateGate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(QString currentVersionText READ currentVersionText CONSTANT)

public:
    using QObject::QObject;

    // The version this program was built as.
    static QString installedVersion();
    QString currentVersion() const { return installedVersion(); }
    // "نسخه‌ی فعلی: " and the version in Persian digits.
    QString currentVersionText() const;

    // Asks the system to open each download address in turn and stops at the first that opens; false when none
    // did (the screen then shows its fallback message).
    Q_INVOKABLE bool openDownload() const;
    static QStringList downloadTargets();
};

} // namespace vorela
