/*
 * Decides per call where a notice goes, so a null or hidden icon, or a platform without balloons,
 * falls back to stderr.
 */
#include "services/desktop_notice.h"

#include <QSystemTrayIcon>

#include <cstdio>

namespace vorela {

void showDesktopNotice(QSystemTrayIcon *tray, const QString &title, const QString &body)
{
    if (tray && tray->isVisible() && QSystemTrayIcon::supportsMessages()) {
        tray->showMessage(title, body, QSystemTrayIcon::Information);
        return;
    }
    std::fprintf(stderr, "Vorela: %s: %s\n", title.toUtf8().constData(), body.toUtf8().constData());
}

} // namespace vorela
