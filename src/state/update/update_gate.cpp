/*
 * Compares dotted version texts as numbers to decide whether an update is required, and opens the
 * download address for it. updateRequired() screens out a blank installed version before isOlder()
 * compares the lists that parts() makes.
 */
#include "state/update/update_gate.h"

#include "core/utils/dates.h"
#include "data/api/api_client.h"
#include "deployment.h"
#include "state/update/update_texts.h"

#include <QDesktopServices>
#include <QUrl>

namespace vorela {

namespace version {

QList<qint64> parts(const QString &text)
{
    const qsizetype plus = text.indexOf(QLatin1Char('+'));
    const QString core = (plus < 0 ? text : text.left(plus)).trimmed();
    QList<qint64> numbers;
    for (const QString &piece : core.split(QLatin1Char('.'))) {
        bool ok = false;
        const qint64 value = piece.trimmed().toLongLong(&ok, 10);
        // A piece too large for qint64 fails like one with letters: "1.4b.2" becomes 1, 0, 2.
        numbers.append(ok ? value : 0);
    }
    // isOlder() reads indexes 0 to 2 unchecked and depends on this padding.
    while (numbers.size() < 3)
        numbers.append(0);
    return numbers;
}

bool isOlder(const QString &installed, const QString &minimum)
{
    const QList<qint64> have = parts(installed);
    const QList<qint64> need = parts(minimum);
    // The first differing part decides: 1.9.0 is older than 1.10.0 because 9 < 10, though as text
    // it would sort after it. "1.4" and "1.4.0" are equal, hence not older.
    for (int i = 0; i < 3; ++i) {
        if (have[i] != need[i])
            return have[i] < need[i];
    }
    return false;
}

bool updateRequired(const QString &installed, const QString &minimum)
{
    // Without the first test a blank text would read as 0.0.0 and count as older than a minimum
    // such as 1.0.0.
    return !installed.trimmed().isEmpty() && isOlder(installed, minimum);
}

} // namespace version

QString UpdateGate::installedVersion()
{
    return QString::fromUtf8(deployment::version);
}

QString UpdateGate::currentVersionText() const
{
    return QString::fromUtf8(updatetexts::currentVersion) + toPersianDigits(installedVersion());
}

QStringList UpdateGate::downloadTargets()
{
    return {ApiClient::serviceAddress(QString::fromUtf8(deployment::downloadUrl)).toString()};
}

bool UpdateGate::openDownload() const
{
    for (const QString &target : downloadTargets()) {
        const QUrl url(target);
        if (url.isValid() && QDesktopServices::openUrl(url))
            return true;
    }
    return false;
}

} // namespace vorela

#include "moc_update_gate.cpp"
