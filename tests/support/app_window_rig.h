#pragma once

#include "app/alarm_listener.h"
#include "app/gate_router.h"
#include "core/clock.h"
#include "core/theme/system_color_scheme.h"
#include "data/local/local_store.h"
#include "qml_warning_guard.h"
#include "quick_items.h"
#include "services/alarm/alarm_engine.h"
#include "services/permission_service.h"
#include "services/reminder_scheduler.h"
#include "services_rig.h"
#include "state/shared/planner_controller.h"
#include "state/shared/services.h"
#include "state/shared/theme_controller.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace vorela::testing {

// The application window over the registry of a ServicesRig (a store of its own, the services on a pinned
// clock), for tests that drive the real screens. Either signed in by fiat, the whole app as a user meets it,
// or with the gates following the real session as the start-up wires them.
class AppWindowRig
{
public:
    test::ServicesRig rig;
    FixedColorScheme system;
    std::unique_ptr<ThemeController> theme;
    PermissionService permissions;
    std::unique_ptr<GateRouter> router;
    AlarmListener listener{nullptr};
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    // A window in `themeChoice`, signed in and past the welcome, at `now`, shown at `size`.
    AppWindowRig(const QDateTime &now, const char *themeChoice, QSize size);
    // Nothing is loaded until load(), so that a test can set the store up first (a sign-in, a choice) and put
    // its own hooks in; the system's colour scheme prefers dark when `systemPrefersDark`.
    explicit AppWindowRig(bool systemPrefersDark);
    ~AppWindowRig();
    AppWindowRig(const AppWindowRig &) = delete;
    AppWindowRig &operator=(const AppWindowRig &) = delete;

    // Registers the rig's theme, gates and alarm listener, wires the gates to the session when
    // `followSession`, and loads the application root (not shown).
    void load(bool followSession = true);

    // Every visible item named `name`, depth first.
    QList<QQuickItem *> findShown(const QString &name) const { return collectShown(window->contentItem(), name); }
    // Saves a picture of the window as `name`.png in VORELA_SCREENSHOT_DIR, when that is set, after `settleMs`
    // (the first frames under software GL, pictures from the network).
    void shoot(const QString &name, int settleMs = 400) const
    {
        const QString folder = qEnvironmentVariable("VORELA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QTest::qWait(settleMs);
        QVERIFY(window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
    QQuickItem *find(const QString &name) const
    {
        QList<QQuickItem *> all;
        collect(window->contentItem(), name, all);
        for (QQuickItem *item : all) {
            if (item->isVisible())
                return item;
        }
        return all.value(0);
    }
    // Popups live in the window's overlay, outside the content item.
    QQuickItem *findAnywhere(const QString &name) const
    {
        QList<QQuickItem *> all;
        collect(window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem(),
                name, all);
        for (QQuickItem *item : all) {
            if (item->isVisible())
                return item;
        }
        return nullptr;
    }
    // Types text into the item with the focus, one character at a time.
    void type(const QString &text) const
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QGuiApplication::sendEvent(window, &press);
            QGuiApplication::sendEvent(window, &release);
        }
    }
    // Whether the item's middle is inside the window (a sheet still sliding in is not there yet).
    bool inWindow(QQuickItem *item) const
    {
        if (!item)
            return false;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        return QRectF(QPointF(0, 0), window->size()).contains(centre);
    }
    // A click in the middle of the item, once it is in the window and laid out (layouts place their items
    // when the next frame is prepared; drawing one settles them).
    void click(QQuickItem *item) const
    {
        QVERIFY(item);
        QTRY_VERIFY(inWindow(item));
        window->grabWindow();
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    }
    // The navigator's depth once no page is moving (a moving stack takes no input).
    // A control of the editor's scrolling form: given the focus first, which scrolls it into view.
    void clickInForm(QQuickItem *item) const
    {
        QVERIFY(item);
        item->forceActiveFocus();
        click(item);
    }
    int depth() const
    {
        QQuickItem *navigator = find("navigator");
        return navigator->property("busy").toBool() ? -1 : navigator->property("depth").toInt();
    }
    QQuickItem *page() const
    {
        auto *frame = find("navigator")->property("currentItem").value<QQuickItem *>();
        return frame ? frame->property("page").value<QQuickItem *>() : nullptr;
    }
    PlannerController &planner() { return rig.services->planner(); }
};


} // namespace vorela::testing
