#include "deployment.h"
#include "fake_notification_server.h"
#include "services/alarm/desktop_notifier.h"
#include "services/desktop_window.h"

#include <QFile>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWindow>
#include <QtTest>

using namespace vorela;

namespace {
struct Notice
{
    QString title;
    QString body;
};

// A window under test with the tray's presence, the notices and the full exit faked.
struct Harness
{
    explicit Harness(bool tray, bool sink = true)
        : desktop(&window)
    {
        desktop.setTrayProbe([this] { return trayPresent; });
        if (sink)
            desktop.setNoticeSink([this](const QString &t, const QString &b) { notices.append({t, b}); });
        desktop.setQuitHandler([this] { ++quits; });
        trayPresent = tray;
    }
    void requestClose() { QVERIFY(!window.close()); }
    bool minimised() const { return window.windowStates() & Qt::WindowMinimized; }

    QWindow window;
    DesktopWindow desktop;
    bool trayPresent = false;
    QList<Notice> notices;
    int quits = 0;
};
} // namespace

class TestDesktopWindow : public QObject
{
    Q_OBJECT
private slots:
    void opensAtItsSize()
    {
        Harness h(true);
        h.window.setWindowStates(Qt::WindowMaximized);
        h.desktop.init(false, QColor(0xF3, 0xF4, 0xF6));
        QVERIFY(h.window.isVisible());
        QCOMPARE(h.window.size(), QSize(1280, 800));
        QCOMPARE(h.window.minimumSize(), QSize(420, 640));
        QVERIFY(!(h.window.windowStates() & Qt::WindowMaximized));
        QCOMPARE(h.window.title(), QStringLiteral("Vorela"));
        QCOMPARE(h.desktop.trayIcon()->toolTip(), QStringLiteral("Vorela"));
    }

    void closeHidesWithTheNoticeOnce()
    {
        Harness h(true);
        h.desktop.init(false, Qt::black);
        h.requestClose();
        QVERIFY(!h.window.isVisible());
        QCOMPARE(h.notices.size(), 1);
        QCOMPARE(h.notices[0].title, QString::fromUtf8("\u200FVorela کنار ساعت باز ماند"));
        // A server that takes the direction from the first strong letter lays it out right to left.
        QVERIFY(h.notices[0].title.isRightToLeft());
        QCOMPARE(h.notices[0].body,
                 QString::fromUtf8("تا آلارم‌هایت سر وقت بزنند. برای بستن کامل، روی آیکون راست‌کلیک کن."));
        h.desktop.bringForward();
        QVERIFY(h.window.isVisible());
        h.requestClose();
        QVERIFY(!h.window.isVisible());
        QCOMPARE(h.notices.size(), 1);
        QCOMPARE(h.quits, 0);
    }

    // Without a tray a hidden window could not come back: closing minimises, and says so.
    void withoutATrayCloseMinimises()
    {
        Harness h(false);
        h.desktop.init(false, Qt::black);
        h.requestClose();
        QVERIFY(h.window.isVisible());
        QVERIFY(h.minimised());
        QCOMPARE(h.notices.size(), 1);
        QCOMPARE(h.notices[0].title, QString::fromUtf8("\u200FVorela کوچک شد و باز ماند"));
        QVERIFY(h.notices[0].title.isRightToLeft());
        QCOMPARE(h.quits, 0);

        // Coming forward restores it; closing again minimises again, with no second notice.
        h.desktop.bringForward();
        QVERIFY(!h.minimised());
        h.requestClose();
        QVERIFY(h.minimised());
        QCOMPARE(h.notices.size(), 1);

        // Closing the minimised window is the full exit there.
        h.requestClose();
        QCOMPARE(h.quits, 1);
    }

    // The notice is one of the program's toasts, tray or not: id 0, under the identity whose desktop entry the
    // package installs (so the desktop shows Vorela's name and icon with it).
    void firstCloseNoticeIsToastZero_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QString>("title");
        QTest::newRow("tray") << true << QString::fromUtf8("\u200FVorela کنار ساعت باز ماند");
        QTest::newRow("no tray") << false << QString::fromUtf8("\u200FVorela کوچک شد و باز ماند");
    }
    void firstCloseNoticeIsToastZero()
    {
        QFETCH(bool, tray);
        QFETCH(QString, title);
        testing::PrivateBus bus;
        if (!bus.start())
            QSKIP("dbus-daemon is not available");
        testing::FakeNotificationServer server;
        QVERIFY(server.start(bus.connect(QStringLiteral("server"))));
        FreedesktopNotifier notifier(bus.connect(QStringLiteral("client")));
        QSignalSpy shown(&notifier, &FreedesktopNotifier::shown);
        Harness h(tray, /*sink=*/false);
        h.desktop.setNotifier(&notifier);
        h.desktop.init(false, Qt::black);
        h.requestClose();
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(shown[0].at(0).toInt(), DesktopWindow::closeNoticeId);
        QCOMPARE(DesktopWindow::closeNoticeId, 0);
        QCOMPARE(server.calls.size(), 1);
        QCOMPARE(server.calls[0].appName, QStringLiteral("Vorela"));
        QCOMPARE(server.calls[0].summary, title);
        QVERIFY(server.calls[0].appIcon.isEmpty());
        const QString entry = server.calls[0].hints.value(QStringLiteral("desktop-entry")).toString();
        QCOMPARE(entry, QString::fromUtf8(deployment::toastAppId));
        QFile installed(QStringLiteral(VORELA_SOURCE_DIR "/packaging/linux/%1.desktop").arg(entry));
        QVERIFY2(installed.open(QIODevice::ReadOnly), qPrintable(installed.fileName()));
        const QString text = QString::fromUtf8(installed.readAll());
        QVERIFY(text.contains(QStringLiteral("\nIcon=vorela\n")));
        QVERIFY(text.contains(QStringLiteral("\nName=Vorela\n")));
        // Only the first close says it.
        h.desktop.bringForward();
        h.requestClose();
        QTest::qWait(100);
        QCOMPARE(server.calls.size(), 1);
    }

    void autostart_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::newRow("with a tray: hidden") << true;
        QTest::newRow("without a tray: minimised") << false;
    }
    void autostart()
    {
        QFETCH(bool, tray);
        Harness h(tray);
        h.desktop.init(true, Qt::black);
        if (tray)
            QVERIFY(!h.window.isVisible());
        else
            QVERIFY(h.window.isVisible() && h.minimised());
        // A ringing alarm (or a second start, or the tray) brings it forward.
        h.desktop.bringForward();
        QVERIFY(h.window.isVisible());
        QVERIFY(!h.minimised());
    }

    void trayMenu()
    {
        Harness h(true);
        h.desktop.init(true, Qt::black);
        const QList<QAction *> items = h.desktop.trayMenu()->actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0]->text(), QString::fromUtf8("باز کردن Vorela"));
        QVERIFY(items[1]->isSeparator());
        QCOMPARE(items[2]->text(), QString::fromUtf8("خروج کامل (آلارم‌ها خاموش می‌شوند)"));
        QCOMPARE(h.desktop.trayIcon()->contextMenu(), h.desktop.trayMenu());

        items[0]->trigger();
        QVERIFY(h.window.isVisible());
        h.desktop.triggerMenuItem(QStringLiteral("nothing"));
        QCOMPARE(h.quits, 0);
        items[2]->trigger();
        QCOMPARE(h.quits, 1);
        QVERIFY(!h.desktop.trayIcon()->isVisible());
        // The close prevention is lifted: the window may now close.
        QVERIFY(h.window.close());
    }

    // A tray that comes up after the program gets the icon, and from then on closing hides. Until then neither
    // the icon nor its menu is made (a menu brings the widgets' style in with it).
    void trayThatAppearsLaterIsUsed()
    {
        Harness h(false);
        h.desktop.init(false, Qt::black);
        QVERIFY(!h.desktop.trayIcon() && !h.desktop.trayMenu());
        h.desktop.showTray();
        h.desktop.recheckTray();
        QVERIFY(!h.desktop.trayIcon() && !h.desktop.trayMenu());
        h.trayPresent = true;
        h.desktop.recheckTray();
        QVERIFY(h.desktop.trayIcon() && h.desktop.trayIcon()->isVisible());
        QCOMPARE(h.desktop.trayIcon()->contextMenu(), h.desktop.trayMenu());
        QSystemTrayIcon *icon = h.desktop.trayIcon();
        h.desktop.recheckTray();
        h.desktop.showTray();
        QCOMPARE(h.desktop.trayIcon(), icon);
        h.requestClose();
        QVERIFY(!h.window.isVisible());
        QCOMPARE(h.notices.value(0).title, QString::fromUtf8("\u200FVorela کنار ساعت باز ماند"));
    }

    // A shown window's tray icon may wait (the start-up sets it up after its first frame): until then there is
    // none, and closing still hides the window when the desktop has a tray; then one icon, whatever the calls.
    void trayIconSetUpLater()
    {
        Harness h(true);
        h.desktop.init(false, Qt::black, false);
        QVERIFY(h.window.isVisible());
        QVERIFY(!h.desktop.trayIcon());
        QVERIFY(!h.desktop.trayMenu());
        h.requestClose();
        QVERIFY(!h.window.isVisible());
        h.desktop.showTray();
        QSystemTrayIcon *icon = h.desktop.trayIcon();
        QVERIFY(icon);
        QVERIFY(icon->isVisible());
        h.desktop.showTray();
        QCOMPARE(h.desktop.trayIcon(), icon);
        emit icon->activated(QSystemTrayIcon::Trigger);
        QVERIFY(h.window.isVisible());
    }

    void leftClickOnTheTrayBringsTheWindow()
    {
        Harness h(true);
        h.desktop.init(true, Qt::black);
        emit h.desktop.trayIcon()->activated(QSystemTrayIcon::Context);
        QVERIFY(!h.window.isVisible());
        emit h.desktop.trayIcon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(h.window.isVisible());
    }
};

QTEST_MAIN(TestDesktopWindow)
#include "tst_desktop_window.moc"
