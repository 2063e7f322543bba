#pragma once

// The planner's screens in a real Qt Quick window over a real store: the services registry QML reaches as
// `App`, with a pinned clock, no signed-in session and the API pointed at a scripted local server (which
// answers every sync at once unless told to hold, anything else with 404). The host window records every
// request to open the task editor.

#include "core/clock.h"
#include "data/local/local_store.h"

#include "qml_warning_guard.h"
#include "test_http_server.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QVariantList>

#include <memory>

namespace vorela {
class DesktopAlarmEngine;
class PlannerController;
class PlannerRepository;
class ReminderScheduler;
class Services;
struct Task;
struct Category;
} // namespace vorela

namespace vorela::testing {

class ScreenRig
{
public:
    // Before anything reads the planner, `at` pins the clock.
    explicit ScreenRig(const QDateTime &at);
    ~ScreenRig();

    // Records that exist before the planner is first read (no sync is scheduled for them).
    void seed(const std::vector<Task> &tasks, const std::vector<Category> &columns = {});
    PlannerController &planner();
    Services &services() { return *m_services; }
    PlannerRepository &repository();
    ManualClock &clock() { return m_clock; }
    test::TestHttpServer &server() { return m_server; }
    // What every later sync is answered with (the whole body); empty: nothing changed on the service.
    void setSyncAnswer(const QByteArray &body) { m_syncAnswer = body; }
    // Syncs wait for release() while held.
    void holdSyncs(bool hold) { m_hold = hold; }
    void release();

    // Shows `qml` (the body of an item filling the window, e.g. "TodayScreen { objectName: \"screen\" }") in a
    // right-to-left window of the given size, in the Vazirmatn font and the Material style.
    QQuickWindow *show(const QByteArray &qml, int width, int height);
    QQuickItem *find(const QString &objectName) const;
    QList<QQuickItem *> findAll(const QString &objectName) const;
    // The editor requests the screens made: each {taskId, dayKey, columnId}.
    QVariantList editorRequests() const;
    // A picture of the window, saved to `path`.
    bool grab(const QString &path) const;

private:
    QTemporaryDir m_dir;
    ManualClock m_clock;
    test::TestHttpServer m_server;
    QByteArray m_previousApiBase;
    bool m_hold = false;
    QByteArray m_syncAnswer;
    QList<test::TestHttpServer::ExchangePtr> m_held;
    std::unique_ptr<LocalStore> m_store;
    std::unique_ptr<DesktopAlarmEngine> m_engine;
    std::unique_ptr<ReminderScheduler> m_reminders;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<QQmlEngine> m_qml;
    std::unique_ptr<QQuickWindow> m_window;
};

// The look the program ships in (its fonts, Vazirmatn as the application font, its Quick Controls style), set up
// once per process exactly as the start-up does it: every window a test or benchmark shows is made after this. The
// rigs call it themselves; a test with a window of its own calls it (or prepareQuickTests()) before the first.
void useShippedLook();
// The shipped look and the QML warning guard; call before the first window.
void prepareQuickTests();

} // namespace vorela::testing
