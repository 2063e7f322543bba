/*
 * Drives the window and the tray icon from two inputs: close events caught by an event filter, and
 * clicks on the icon or its menu. init() installs that filter, so closes are handled only after it
 * has run; the icon follows at once, on a later showTray(), or from a retry timer while no tray
 * exists. Each close asks the tray probe again and chooses between hiding, minimising and
 * quitting.
 */
#include "services/desktop_window.h"

#include "services/alarm/desktop_notifier.h"
#include "services/desktop_window_texts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QQuickWindow>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>

namespace vorela {

namespace {
// Marks each action with a fixed key, so the handler does not depend on the displayed wording.
const char *menuKeyProperty = "vorelaMenuKey";

QString t(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

// The default notice sink reads m_notifier when it runs, so a notifier set after construction is
// still used.
DesktopWindow::DesktopWindow(QWindow *window, QObject *parent)
    : QObject(parent), m_window(window), m_trayProbe([] { return QSystemTrayIcon::isSystemTrayAvailable(); }),
      m_notice([this](const QString &title, const QString &body) {
          if (m_notifier)
              m_notifier->show(closeNoticeId, title, body);
          else
              std::fprintf(stderr, "Vorela: %s: %s\n", title.toUtf8().constData(), body.toUtf8().constData());
      }),
      m_quit([] { QCoreApplication::quit(); })
{
}

DesktopWindow::~DesktopWindow()
{
    if (m_window && m_closePrevented)
        m_window->removeEventFilter(this);
}

bool DesktopWindow::trayAvailable() const
{
    return m_trayProbe && m_trayProbe();
}

void DesktopWindow::init(bool startHidden, const QColor &background, bool trayNow)
{
    if (!m_window)
        return;
    // Hiding the last window must not end the process; only the tray's full exit does.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        app->setQuitOnLastWindowClosed(false);
    m_window->installEventFilter(this);
    m_closePrevented = true;
    if (trayNow)
        showTray();

    // Back to the normal state first, so size and position apply to the plain window. With a free
    // area of 1920x1040 at 0,0 the centre is 959,519 and the corner lands at 319,119.
    m_window->setWindowStates(Qt::WindowNoState);
    m_window->resize(startWidth, startHeight);
    if (QScreen *screen = m_window->screen()) {
        const QRect area = screen->availableGeometry();
        m_window->setPosition(area.center() - QPoint(startWidth / 2, startHeight / 2));
    }
    m_window->setMinimumSize(QSize(minWidth, minHeight));
    if (auto *quick = qobject_cast<QQuickWindow *>(m_window.data()))
        quick->setColor(background);
    m_window->setTitle(t(desktoptexts::title));

    if (!startHidden)
        bringForward();
    else if (!trayAvailable())
        m_window->showMinimized();
}

void DesktopWindow::showTray()
{
    if (m_tray || m_trayRetry)
        return;
    if (trayAvailable()) {
        setUpTray();
        return;
    }
    // No tray yet: the icon and its menu are made once one comes up. A menu is the program's first widget, and
    // makes the widgets' style and its resources; a desktop without a tray would keep them for nothing.
    m_trayRetriesLeft = trayRetries;
    // Ticks every 2 s, 90 times at most, so the search ends after about three minutes. The timer
    // object stays once stopped, which keeps showTray() from starting over.
    m_trayRetry = new QTimer(this);
    m_trayRetry->setInterval(trayRetryMs);
    connect(m_trayRetry, &QTimer::timeout, this, &DesktopWindow::recheckTray);
    m_trayRetry->start();
}

void DesktopWindow::setUpTray()
{
    m_menu = std::make_unique<QMenu>();
    m_menu->setLayoutDirection(Qt::RightToLeft);
    QAction *open = m_menu->addAction(t(desktoptexts::menuOpen));
    open->setProperty(menuKeyProperty, QStringLiteral("open"));
    m_menu->addSeparator();
    QAction *quitAction = m_menu->addAction(t(desktoptexts::menuQuit));
    quitAction->setProperty(menuKeyProperty, QStringLiteral("quit"));
    connect(m_menu.get(), &QMenu::triggered, this,
            [this](QAction *action) { triggerMenuItem(action->property(menuKeyProperty).toString()); });

    m_tray = std::make_unique<QSystemTrayIcon>(QIcon(QStringLiteral(":/assets/images/tray_icon.ico")));
    m_tray->setToolTip(t(desktoptexts::trayTooltip));
    // The icon does not own the menu. m_menu is declared before m_tray, so the icon is destroyed
    // first and never points at a dead menu.
    m_tray->setContextMenu(m_menu.get());
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A left click (or a double click) brings the window; the right click opens the menu by itself.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            bringForward();
    });
    m_tray->show();
}

void DesktopWindow::recheckTray()
{
    // Nothing to do once the icon is visible, or before showTray() has run.
    if ((m_tray && m_tray->isVisible()) || (!m_tray && !m_trayRetry))
        return;
    if (trayAvailable()) {
        if (m_tray)
            m_tray->show();
        else
            setUpTray();
    } else if (--m_trayRetriesLeft > 0) {
        return;
    }
    if (m_trayRetry)
        m_trayRetry->stop();
}

void DesktopWindow::triggerMenuItem(const QString &key)
{
    if (key == QLatin1String("open"))
        bringForward();
    else if (key == QLatin1String("quit"))
        quit();
}

void DesktopWindow::bringForward()
{
    if (!m_window)
        return;
    // Clears only the minimised bit, so a maximised window comes back maximised.
    if (m_window->windowStates() & Qt::WindowMinimized)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void DesktopWindow::onWindowClose()
{
    if (!m_window)
        return;
    // Asked once, so the action and the notice below rest on the same answer.
    const bool tray = trayAvailable();
    if (tray) {
        m_window->hide();
    } else if (m_window->windowStates() & Qt::WindowMinimized) {
        // Without a tray there is no menu to quit from: closing the minimised window (from the task bar or the
        // dock) is the full exit, as the first notice says.
        quit();
        return;
    } else {
        m_window->showMinimized();
    }
    if (m_noticeShown)
        return;
    // Set before the sink is called and never reset, so one object gives one notice at most.
    m_noticeShown = true;
    if (m_notice) {
        if (tray)
            m_notice(t(desktoptexts::hiddenNoticeTitle), t(desktoptexts::hiddenNoticeBody));
        else
            m_notice(t(desktoptexts::minimisedNoticeTitle), t(desktoptexts::minimisedNoticeBody));
    }
}

void DesktopWindow::quit()
{
    if (m_tray)
        m_tray->hide();
    if (m_window && m_closePrevented) {
        // Must go before m_quit runs: the application's quit can send close events to open
        // windows, and the filter would refuse them and keep the process alive.
        m_window->removeEventFilter(this);
        m_closePrevented = false;
    }
    if (m_quit)
        m_quit();
}

bool DesktopWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        // Ignoring marks the close as refused, and returning true keeps the event from the
        // window's own handler.
        event->ignore();
        onWindowClose();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vorela

#include "moc_desktop_window.cpp"
