#pragma once

#include <QString>

class QSystemTrayIcon;

namespace vorela {

// Shows a short desktop notice: a balloon from the tray icon when there is one shown, otherwise one line on
// the console. The one place to swap in the desktop notifier.
void showDesktopNotice(QSystemTrayIcon *tray, const QString &title, const QString &body);

} // namespace vorela
