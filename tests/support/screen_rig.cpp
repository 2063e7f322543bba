/*
 * Runs real services against a local test server and a temporary store, and shows a piece of QML
 * in a window on top of them. The constructor points the API address at the server before it
 * builds the services, and publishes them last. A test then seeds records, calls show() and looks
 * items up in the window by name. The destructor takes it all down in the opposite direction,
 * window first.
 */
#include "screen_rig.h"

#include "core/theme/shipped_look.h"
#include "data/repositories/planner_repository.h"
#include "fake_alarm_services.h"
#include "memory_secret_store.h"
#include "quick_items.h"
#include "services/alarm/alarm_engine.h"
#include "services/reminder_scheduler.h"
#include "state/shared/planner_controller.h"
#include "state/shared/services.h"

#include <QQmlComponent>
#include <QtTest>

namespace vorela::testing {

namespace {

// A valid sync answer that changes nothing: each list is empty.
const char *kEmptySync = R"({"tasks":[],"categories":[],"notes":[],"transactions":[],"books":[],"serverTime":"2025-01-01T00:00:00.000Z"})";

} // namespace

void useShippedLook()
{
    vorela::theme::applyShippedLook();
}

// Screens read the shipped look, so it is applied before any QML is loaded. Calling this again is
// harmless for the guard, which installs itself once.
void prepareQuickTests()
{
    installQmlWarningGuard();
    useShippedLook();
}

ScreenRig::ScreenRig(const QDateTime &at) : m_clock(at)
{
    installQmlWarningGuard();
    // The flags are read at each request, so a test can change them between syncs. A path other
    // than /sync gets a 404; a held sync is kept unanswered until release(); otherwise the test's
    // own answer is sent, or the empty one if it set none.
    m_server.setHandler([this](const test::TestHttpServer::Request &request,
                               const test::TestHttpServer::ExchangePtr &exchange) {
        if (request.path != "/sync")
            exchange->reply(404, "{}");
        else if (m_hold)
            m_held << exchange;
        else
            exchange->reply(200, m_syncAnswer.isEmpty() ? QByteArray(kEmptySync) : m_syncAnswer);
    });
    // Must come before the services are built, so that they cannot pick up the earlier address. An
    // unset variable and an empty one both read as empty here.
    m_previousApiBase = qgetenv("VORELA_API_BASE_URL");
    qputenv("VORELA_API_BASE_URL", m_server.origin().toUtf8());
    m_store = std::make_unique<LocalStore>(m_dir.path());
    m_store->init();
    m_engine = std::make_unique<DesktopAlarmEngine>(m_clock, std::make_unique<FakeNotifier>(),
                                                    std::make_unique<FakeRingPlayer>());
    // The store, engine and clock are passed by reference, so they are built first and must
    // outlive what uses them.
    m_reminders = std::make_unique<ReminderScheduler>(*m_store, *m_engine, m_clock);
    m_services = std::make_unique<Services>(*m_store, *m_reminders, *m_engine, m_clock);
    // No tokens: the session stays signed out and asks the service nothing; a sync is sent all the same.
    m_services->setSecretStoreForTesting(std::make_unique<test::MemorySecretStore>());
    // Inside the temporary folder, so that images cached by one test are not found by the next.
    m_services->setImageCacheFolder(m_dir.filePath(QStringLiteral("cache/images")));
    Services::setInstance(m_services.get());
}

ScreenRig::~ScreenRig()
{
    // The window's items belong to the QML engine's world and may use the services, so they go
    // first. The shared instance is cleared before the services are freed, so that it never points
    // at a deleted object.
    m_window.reset();
    m_qml.reset();
    Services::setInstance(nullptr);
    m_services.reset();
    // Back to the address the run gave (never unset: unset is the built default, a development service's).
    qputenv("VORELA_API_BASE_URL", m_previousApiBase.isEmpty() ? QByteArray("http://127.0.0.1:9") : m_previousApiBase);
}

void ScreenRig::seed(const std::vector<Task> &tasks, const std::vector<Category> &columns)
{
    // Columns go in first, so that a task is not saved ahead of a listed column it names.
    for (const Category &column : columns)
        m_services->plannerRepository().saveCategory(column);
    for (const Task &task : tasks)
        m_services->plannerRepository().saveTask(task);
}

PlannerController &ScreenRig::planner() { return m_services->planner(); }
PlannerRepository &ScreenRig::repository() { return m_services->plannerRepository(); }

void ScreenRig::release()
{
    // Holding ends before the replies go out, and the list is emptied before it is walked, so a
    // sync that arrives meanwhile is answered directly and cannot change the list. The held ones
    // get the empty answer, not the one set by the test.
    m_hold = false;
    for (const auto &exchange : std::exchange(m_held, {}))
        exchange->reply(200, kEmptySync);
}

QQuickWindow *ScreenRig::show(const QByteArray &qml, int width, int height)
{
    prepareQuickTests();
    m_qml = std::make_unique<QQmlEngine>();
    m_qml->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(m_qml.get());
    // The QML is pasted into the body of the first page, so it must be objects or properties
    // without imports. The host window offers the functions that screens call: openTaskEditor()
    // only records its arguments, and popPage() keeps the last page. The mirroring lays everything
    // out from right to left. The qrc:/ address is the base for relative paths and the start of
    // error messages.
    component.setData(QByteArray(R"(
        import QtQuick
        import QtQuick.Controls
        import QtQuick.Controls.Material
        import Vorela
        ApplicationWindow {
            id: window
            width: )") + QByteArray::number(width) + R"(
            height: )" + QByteArray::number(height) + R"(
            visible: true
            color: AppColors.background
            font.family: "Vazirmatn"
            font.pixelSize: 14
            Material.theme: AppColors.isLight ? Material.Light : Material.Dark
            Material.accent: AppColors.accent
            Material.background: AppColors.surface
            Material.foreground: AppColors.text
            property var editorRequests: []
            function openTaskEditor(taskId, dayKey, columnId) {
                editorRequests = editorRequests.concat([{ taskId: taskId, dayKey: dayKey, columnId: columnId }])
            }
            function pushPage(component, properties) { return stack.push(component, properties || {}) }
            function popPage() { if (stack.depth > 1) stack.pop() }
            Item {
                anchors.fill: parent
                LayoutMirroring.enabled: true
                LayoutMirroring.childrenInherit: true
                StackView {
                    id: stack
                    objectName: "stack"
                    anchors.fill: parent
                    initialItem: Item {
                        )" + qml + R"(
                    }
                }
            }
        })",
                      QUrl(QStringLiteral("qrc:/screen_host.qml")));
    // Null when the QML does not load or its root is not a window. The error text is then printed,
    // and since it begins with qrc:/ the warning guard also fails the running test.
    m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
    if (!m_window) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    // Waits until the window is really on screen, since sizes and pictures are of no use before
    // that. On a timeout the caller gets null although the window still exists.
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    return m_window.get();
}

QQuickItem *ScreenRig::find(const QString &objectName) const
{
    // The first match in depth-first order, or null when there is none, as value() gives a default
    // for a missing index.
    const QList<QQuickItem *> all = findAll(objectName);
    return all.value(0);
}

QList<QQuickItem *> ScreenRig::findAll(const QString &objectName) const
{
    QList<QQuickItem *> out;
    if (!m_window)
        return out;
    // From the window's root item, which holds the overlay of sheets and dialogs too.
    collect(m_window->contentItem(), objectName, out);
    return out;
}

QVariantList ScreenRig::editorRequests() const
{
    // One map per openTaskEditor() call, in the order of the calls, with taskId, dayKey and
    // columnId. Empty before show().
    return m_window ? m_window->property("editorRequests").toList() : QVariantList();
}

bool ScreenRig::grab(const QString &path) const
{
    // The picture's format follows the file suffix. False means there is no window or the file
    // could not be written.
    return m_window && m_window->grabWindow().save(path);
}

} // namespace vorela::testing
