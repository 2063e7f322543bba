// Today-list figures: the list of one day holding 300 tasks with checklists (a third running or spent time, some
// pinned), from the model's reset to every tile made and the first frame drawn, against the same for an empty
// day, the floor. Two lists: a Repeater that makes every tile, and a ListView that makes the tiles in view
// (960 x 1000 window). Also the rows of the day alone (the C++ model, no tiles). Offscreen, medians of rounds.
//
//   build/bench/today_view [rounds] [huge]      (default 9; "huge": the first task's title is 10 MB long from the
//   start; otherwise the lists are measured again after it is made so)

#include "bench_fixtures.h"
#include "core/clock.h"
#include "core/theme/shipped_look.h"
#include "data/local/local_store.h"
#include "data/models/category.h"
#include "data/models/task.h"
#include "data/repositories/planner_repository.h"
#include "services/alarm/alarm_engine.h"
#include "services/reminder_scheduler.h"
#include "state/shared/planner_controller.h"
#include "state/shared/services.h"
#include "state/today/today_model.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

extern void qml_register_types_Vorela();

using namespace vorela;
using vorela::bench::SilentAlarms;

namespace {

const QDate kDay(2025, 3, 26);

// Alarms go nowhere: the reminder plan is not what is measured.
bool g_hugeTitle = false;

void fill(PlannerRepository &repository, int count)
{
    const char *columns[][3] = {{"morning", "06:00", "12:00"}, {"noon", "12:00", "16:00"}, {"evening", "16:00", "23:00"}};
    for (const auto &c : columns) {
        Category column;
        column.id = QString::fromLatin1(c[0]);
        column.title = QStringLiteral("ستون ") + column.id;
        column.startTime = QString::fromLatin1(c[1]);
        column.endTime = QString::fromLatin1(c[2]);
        repository.saveCategory(column);
    }
    for (int i = 0; i < count; ++i) {
        Task task;
        task.id = QStringLiteral("task-%1").arg(i, 4, 10, QLatin1Char('0'));
        task.title = QStringLiteral("کار شماره‌ی %1 برای امروز").arg(i);
        if (i == 0 && g_hugeTitle)
            task.title = QString(5 * 1000 * 1000, QChar(0x0628)); // a stored 10 MB (UTF-8) title, as a service may send
        task.date = QStringLiteral("2025-03-20");
        task.repeat = i % 2 ? TaskRepeat::daily : TaskRepeat::weekly;
        task.weekdays = {0, 1, 2, 3, 4, 5, 6};
        task.startTime = QStringLiteral("%1:%2").arg(6 + i % 17, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        task.endTime = i % 4 ? std::nullopt : std::optional(QStringLiteral("23:30"));
        task.categoryId = QString::fromLatin1(columns[i % 3][0]);
        task.checklistTotal = 1 + i % 4;
        task.reminderType = i % 3 == 0 ? ReminderType::alarm : i % 3 == 1 ? ReminderType::notification : ReminderType::none;
        task.notifyBeforeMinutes = i % 5 ? 10 : 0;
        task.pinned = i % 25 == 0;
        DayProgress day;
        day.status = static_cast<TaskStatus>(i % 4);
        day.checks = day.status == TaskStatus::done ? task.checklistTotal : i % 2;
        day.spentSeconds = i % 3 == 0 ? 600 + i : 0;
        if (i == 7)
            day.timerStartedAt = QDateTime(kDay, QTime(8, 0));
        repository.saveTask(task.withProgress(kDay, day));
    }
}

// CPU time of this thread, in ms: other work on the machine does not count.
double threadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures
{
    double made = 0;  // reset until every delegate exists (wall clock)
    double frame = 0; // ... and the first frame is drawn
    double cpu = 0;   // the thread's CPU time up to the first frame
};

const char *kList = R"(
    import QtQuick
    import QtQuick.Controls
    import Vorela
    Item {
        id: root
        // Shows the day of the clock when set; the floor (no planner) is a list without rows.
        property bool shown: false
        property bool lazy: false
        property alias model: tasks
        property int made: 0
        TodayModel { id: tasks; planner: root.shown ? App.planner : null }
        Flickable {
            visible: !root.lazy
            anchors.fill: parent
            contentHeight: column.implicitHeight
            Column {
                id: column
                width: parent.width - 32
                x: 16
                spacing: 10
                Repeater {
                    id: repeater
                    model: root.lazy ? null : tasks
                    delegate: Loader {
                        required property string kind
                        required property string taskId
                        width: column.width
                        active: kind === "task"
                        sourceComponent: TaskTile {
                            taskId: parent ? parent.taskId : ""; dayKey: tasks.shownDayKey
                            Component.onCompleted: root.made++
                            Component.onDestruction: root.made--
                        }
                    }
                }
            }
        }
        ListView {
            id: list
            visible: root.lazy
            anchors.fill: parent
            anchors.margins: 16
            spacing: 10
            model: root.lazy ? tasks : null
            delegate: Loader {
                required property string kind
                required property string taskId
                width: list.width
                active: kind === "task"
                sourceComponent: TaskTile {
                    taskId: parent ? parent.taskId : ""; dayKey: tasks.shownDayKey
                    Component.onCompleted: root.made++
                    Component.onDestruction: root.made--
                }
            }
        }
    })";

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    g_hugeTitle = argc > 2 && qstrcmp(argv[2], "huge") == 0;
    vorela::theme::applyShippedLook();
    qml_register_types_Vorela();

    QTemporaryDir dir;
    LocalStore store(dir.path());
    store.init();
    ManualClock clock(QDateTime(kDay, QTime(9, 0)));
    SilentAlarms alarms;
    ReminderScheduler reminders(store, alarms, clock);
    Services services(store, reminders, alarms, clock);
    Services::setInstance(&services);
    fill(services.plannerRepository(), 300);
    services.planner().saveCategory(*services.plannerRepository().category("morning")); // state from the store

    // The rows of the day alone.
    std::vector<double> rowsMs;
    int rowCount = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        TodayModel rows(clock);
        rows.setPlanner(&services.planner());
        rowCount = rows.taskCount();
        rowsMs.push_back(t.nsecsElapsed() / 1e6);
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(kList, QUrl(QStringLiteral("qrc:/bench/TodayList.qml")));
    QQuickItem *root = qobject_cast<QQuickItem *>(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(960, 1000);
    root->setParentItem(window.contentItem());
    root->setSize(QSizeF(960, 1000));
    window.contentItem()->setProperty("LayoutMirroring.enabled", true);
    window.show();
    QCoreApplication::processEvents();
    window.grabWindow();

    // One measurement: from the list without rows, show the day.
    auto *model = root->property("model").value<TodayModel *>();
    auto measure = [&](QDate day) {
        root->setProperty("shown", false);
        model->showDay(day);
        window.grabWindow();
        QElapsedTimer t;
        const double cpu0 = threadMs();
        t.start();
        root->setProperty("shown", true);
        Figures f;
        f.made = t.nsecsElapsed() / 1e6;
        window.grabWindow();
        f.frame = t.nsecsElapsed() / 1e6;
        f.cpu = threadMs() - cpu0;
        return std::pair{f, root->property("made").toInt()};
    };

    std::printf("today_view: %d rounds, medians in ms (day of %d tasks; the floor is an empty day)\n\n", rounds, rowCount);
    std::printf("%-34s %10s %12s %10s %8s\n", "", "tiles made", "first frame", "CPU", "tiles");
    std::printf("%-34s %10.3f %12s %10s %8d\n", "rows of the day (C++ model only)", median(rowsMs), "-", "-", rowCount);
    const auto measureLists = [&](const QString &what) {
    for (bool lazy : {false, true}) {
        root->setProperty("lazy", lazy);
        std::vector<double> fullMade, fullFrame, fullCpu, emptyMade, emptyFrame, emptyCpu;
        int tiles = 0;
        for (int r = 0; r < rounds; ++r) {
            const auto [empty, none] = measure(QDate(2025, 3, 1)); // before every task: empty
            const auto [full, count] = measure(kDay);
            emptyMade.push_back(empty.made);
            emptyFrame.push_back(empty.frame);
            emptyCpu.push_back(empty.cpu);
            fullCpu.push_back(full.cpu);
            fullMade.push_back(full.made);
            fullFrame.push_back(full.frame);
            tiles = count;
            Q_UNUSED(none);
        }
        const char *name = lazy ? "ListView" : "Repeater";
        std::printf("%-34s %10.2f %12.2f %10.2f %8d\n", qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), what)),
                    median(fullMade), median(fullFrame), median(fullCpu), tiles);
        if (!what.contains(QLatin1String("MB")))
            std::printf("%-34s %10.2f %12.2f %10.2f %8d\n",
                        qPrintable(QStringLiteral("%1, empty day (floor)").arg(QLatin1String(name))), median(emptyMade),
                        median(emptyFrame), median(emptyCpu), 0);
    }
    };
    measureLists(g_hugeTitle ? QStringLiteral("300, one 10 MB title") : QStringLiteral("300 tasks"));
    if (!g_hugeTitle) {
        // The same day once the first task holds a 10 MB (UTF-8) title, as a service may send: its tile lays out
        // only the bounded, elided text.
        Task first = *services.plannerRepository().task(QStringLiteral("task-0000"));
        first.title = QString(5 * 1000 * 1000, QChar(0x0628));
        services.planner().saveTask(first);
        measureLists(QStringLiteral("300, one 10 MB title"));
    }
    delete root;
    Services::setInstance(nullptr);
    return 0;
}
