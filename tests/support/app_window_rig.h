#pragma once

#include "app/alarm_listener.h"
#include "app/gate_router.h"
#include "core/clock.h"
#include "core/theme/system_color_scheme.h"
#include "data/local/local_store.h"
#include "services/alarm/alarm_engine.h"
#include "services/permission_service.h"
#include "services/reminder_scheduler.h"
#include "state/planner_controller.h"
#include "state/services.h"
#include "state/theme_controller.h"
#include "quick_items.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace vorela::testing {

// The application window over a store of its own, signed in, with the services on a pinned clock: the whole
// app as a user meets it, for tests that drive the real screens.
class AppWindowRig
{
public:
    QTemporaryDir dir;
    std::unique_ptr<LocalStore> store;
    ManualClock clock;
    std::unique_ptr<DesktopAlarmEngine> alarms;
    std::unique_ptr<ReminderScheduler> reminders;
    std::unique_ptr<Services> services;
    FixedColorScheme system{false};
    std::unique_ptr<ThemeController> theme;
    PermissionService permissions;
    std::unique_ptr<GateRouter> router;
    AlarmListener listener{nullptr};
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    // A window over a store of its own in `themeChoice`, signed in and past the welcome, at `now`.
    AppWindowRig(const QDateTime &now, const char *themeChoice, QSize size);
    ~AppWindowRig();
    AppWindowRig(const AppWindowRig &) = delete;
    AppWindowRig &operator=(const AppWindowRig &) = delete;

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
    PlannerController &planner() { return services->planner(); }
};


} // namespace vorela::testing
