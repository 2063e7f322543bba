#pragma once

// The program's desktop behaviour: one window that hides instead of closing, so alarms keep ringing from the
// running process, and a tray icon with a two-item menu to bring it back or quit for good. On a desktop that
// has no tray, closing minimises instead, since a hidden window could not be brought back.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QWindow;

namespace vorela {

class DesktopNotifier;

class DesktopWindow : public QObject
{
    Q_OBJECT
public:
    static constexpr int startWidth = 1280;
    static constexpr int startHeight = 800;
    static constexpr int minWidth = 420;
    static constexpr int minHeight = 640;
    static constexpr int trayRetryMs = 2000;
    static constexpr int trayRetries = 90;

    explicit DesktopWindow(QWindow *window, QObject *parent = nullptr);
    ~DesktopWindow() override;

    // The id of the first-close notice among the notifier's toasts.
    static constexpr int closeNoticeId = 0;

    // The first-close notice goes out as a toast of this notifier (tray or not), under the application's
    // identity. Without one, it is one line on the console.
    void setNotifier(DesktopNotifier *notifier) { m_notifier = notifier; }

    // Seams for tests: whether the desktop has a tray (asked at set-up and at every close), where notices go
    // instead of the notifier, and how the process ends.
    void setTrayProbe(std::function<bool()> probe) { m_trayProbe = std::move(probe); }
    void setNoticeSink(std::function<void(const QString &title, const QString &body)> sink) { m_notice = std::move(sink); }
    void setQuitHandler(std::function<void()> quit) { m_quit = std::move(quit); }

    // Sets the window up (size, centre, minimum, background, title, close prevention) and the tray icon.
    // `startHidden` keeps the window out of sight: hidden with a tray, minimised without one. With `trayNow`
    // false the icon waits for showTray() (a shown window's first frame does not need it).
    void init(bool startHidden, const QColor &background, bool trayNow = true);
    // Sets the tray icon up, once; later calls do nothing.
    void showTray();

    bool trayAvailable() const;
    bool closeNoticeShown() const { return m_noticeShown; }
    QSystemTrayIcon *trayIcon() const { return m_tray.get(); }
    QMenu *trayMenu() const { return m_menu.get(); }

    // Runs the tray menu's item with this key ("open" or "quit"); an unknown key does nothing.
    void triggerMenuItem(const QString &key);

public slots:
    // A desktop's tray often comes up after programs started with the session: while there is none, this is
    // asked again every few seconds for a while, and the icon is shown once the tray is there.
    void recheckTray();
    // Shows the window, restoring it when minimised, raises it and gives it the keyboard focus.
    void bringForward();
    // What a request to close the window does instead of closing it.
    void onWindowClose();
    // Removes the tray icon, lifts the close prevention and ends the process.
    void quit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpTray();

    QPointer<QWindow> m_window;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::function<bool()> m_trayProbe;
    std::function<void(const QString &, const QString &)> m_notice;
    DesktopNotifier *m_notifier = nullptr;
    std::function<void()> m_quit;
    QTimer *m_trayRetry = nullptr;
    int m_trayRetriesLeft = 0;
    bool m_noticeShown = false;
    bool m_closePrevented = false;
};

} // namespace vorela
