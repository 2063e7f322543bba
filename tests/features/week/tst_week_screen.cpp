// The week screen in a right-to-left window over a real store: the grid of a realistic week, the selected
// cell, the cell sheet and its add button, week steps, and the columns screen with its dialog and delete
// confirmation, the column dialog's time picker by wheel and keys. With VORELA_SCREENSHOT_DIR set it saves
// pictures of the grid, a cell's sheet, the columns, the column dialog and its time picker.

#include "core/messages.h"
#include "core/utils/dates.h"
#include "core/theme/app_colors.h"
#include "core/theme/palette.h"
#include "data/repositories/planner_repository.h"
#include "state/shared/planner_controller.h"
#include "state/shared/status_style.h"
#include "state/week/cell_tasks_model.h"
#include "state/week/columns_model.h"
#include "state/week/week_grid_model.h"
#include "state/week/week_texts.h"

#include "line_order.h"
#include "planner_records.h"
#include "planner_screen.h"
#include "planner_week.h"
#include "screen_rig.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using namespace vorela::testing;

namespace {
const QDate kSaturday(2025, 10, 11);
const QDate kToday(2025, 10, 15); // Wednesday, row 4
} // namespace

class TestWeekScreen : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        testing::installQmlWarningGuard();
        m_rig = std::make_unique<ScreenRig>(QDateTime(kToday, QTime(10, 20)));
        QVERIFY(showOnRealisticWeek(*m_rig, kSaturday, kToday,
                                    R"(WeekScreen { objectName: "screen"; anchors.fill: parent })", 1000, 900));
        m_model = screenModel<WeekGridModel>(*m_rig);
        QVERIFY(m_model);
    }
    void cleanup()
    {
        m_model = nullptr;
        m_rig.reset();
    }

    void gridShowsTheWeekWithTheCellOfNowSelected()
    {
        QCOMPARE(m_model->weekStart(), kSaturday);
        // Five timed columns, then the one of the tasks in none.
        QCOMPARE(m_model->gridColumnCount(), 6);
        QCOMPARE(m_model->gridColumns().back().id, weekgrid::kOtherColumnId);
        QCOMPARE(m_model->selectedColumnId(), QStringLiteral("c-work"));
        QQuickItem *selected = m_rig->find(QStringLiteral("cell_4_1"));
        QVERIFY(selected);
        QVERIFY(selected->property("selected").toBool());
        QVERIFY(m_rig->find(QStringLiteral("dayLabel4"))->findChild<QQuickItem *>(QStringLiteral("todayDot"))
                    ->isVisible());
        // Six columns share the grid's 1000 - 24 px after the day labels; nothing to scroll.
        QCOMPARE(m_rig->find(QStringLiteral("cell_0_0"))->width(), (976.0 - 86) / 6);
        QVERIFY(!m_rig->find(QStringLiteral("weekColumns"))->property("interactive").toBool());
        // Narrower, each keeps 124 and the grid scrolls sideways.
        m_rig->find(QStringLiteral("screen"))->window()->setWidth(600);
        QTRY_COMPARE(m_rig->find(QStringLiteral("cell_0_0"))->width(), 124.0);
        QVERIFY(m_rig->find(QStringLiteral("weekColumns"))->property("interactive").toBool());
    }

    // Every cell draws what the model gives it: its first task's title and tally, one box per step of the
    // checklist with the ticked ones filled in the status's colour, the reminder mark with a reminder, and the
    // add mark alone when the cell is empty; a change in the planner and a palette change reach the cell drawn.
    void cellsDrawTheirTasks()
    {
        // The boxes in the order drawn, found down the item tree (a repeater's items are not its QObject children).
        const auto checks = [](QQuickItem *cell) {
            QList<QQuickItem *> boxes;
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
                for (QQuickItem *child : item->childItems()) {
                    if (child->objectName().startsWith(QLatin1String("checkBox")))
                        boxes << child;
                    walk(child);
                }
            };
            walk(cell);
            return boxes;
        };
        const auto shown = [](QQuickItem *cell, const char *name) {
            const QQuickItem *item = cell->findChild<QQuickItem *>(QString::fromLatin1(name));
            return item && item->isVisible();
        };
        for (int column = 0; column < m_model->gridColumnCount(); ++column) {
            for (int day = 0; day < 7; ++day) {
                QQuickItem *cell = nullptr;
                QTRY_VERIFY((cell = m_rig->find(QStringLiteral("cell_%1_%2").arg(day).arg(column))));
                const std::vector<Task> tasks = m_model->cellTasks(day, column);
                const QVariantMap info = m_model->cellAt(day, column);
                const QString where = QStringLiteral("cell %1 %2").arg(day).arg(column);
                QCOMPARE(info.value(QStringLiteral("count")).toInt(), int(tasks.size()));
                QVERIFY2(shown(cell, "cellTitle") == !tasks.empty(), qPrintable(where));
                QVERIFY2(shown(cell, "addMark") == tasks.empty(), qPrintable(where));
                if (tasks.empty())
                    continue;
                QCOMPARE(cell->findChild<QQuickItem *>(QStringLiteral("cellTitle"))->property("text").toString(),
                         tasks.front().title);
                QCOMPARE(cell->findChild<QQuickItem *>(QStringLiteral("cellTally"))->property("text").toString(),
                         info.value(QStringLiteral("tally")).toString());
                QCOMPARE(shown(cell, "reminderMark"), tasks.front().reminderType != ReminderType::none);
                const QList<QQuickItem *> boxes = checks(cell);
                QCOMPARE(boxes.size(), qsizetype(tasks.front().checklistTotal));
                const int ticked = info.value(QStringLiteral("checks")).toInt();
                for (int i = 0; i < boxes.size(); ++i) {
                    const QColor fill = boxes[i]->property("color").value<QColor>();
                    QVERIFY2((fill.alpha() > 0) == (i < ticked), qPrintable(where));
                }
            }
        }

        // A tick in the planner fills the next box of the cell drawn; the light palette recolours it.
        // Today's cell of work holds a task with nothing ticked yet.
        QQuickItem *cell = m_rig->find(QStringLiteral("cell_4_1"));
        const std::vector<Task> tasks = m_model->cellTasks(4, 1);
        QVERIFY(!tasks.empty());
        const Task first = tasks.front();
        QCOMPARE(first.progressOn(kToday).checks, 0);
        QVERIFY(checks(cell).value(0)->property("color").value<QColor>().alpha() == 0);
        m_rig->planner().saveTask(first.withProgress(kToday, DayProgress{TaskStatus::inProgress, 1, 0, std::nullopt}));
        QTRY_VERIFY(checks(cell).value(0)->property("color").value<QColor>().alpha() > 0);
        const QColor darkTint = StatusStyle::of(TaskStatus::inProgress, AppPalette::dark()).checkColor;
        const QColor lightTint = StatusStyle::of(TaskStatus::inProgress, AppPalette::lightPalette()).checkColor;
        QVERIFY(darkTint != lightTint);
        QCOMPARE(checks(cell).value(0)->property("color").value<QColor>(), darkTint);
        AppColors::instance().setPalette(AppPalette::lightPalette());
        QCOMPARE(checks(cell).value(0)->property("color").value<QColor>(), lightTint);
        AppColors::instance().setPalette(AppPalette::dark());

        // A task without a checklist has no box and no tick count (one task in the cell).
        Task unticked = first;
        unticked.checklistTotal = 0;
        m_rig->planner().saveTask(unticked.withProgress(kToday, DayProgress{TaskStatus::none, 0, 0, std::nullopt}));
        QTRY_COMPARE(m_model->cellTasks(4, 1).front().checklistTotal, 0);
        QTRY_VERIFY(checks(cell).isEmpty());
        if (m_model->cellTasks(4, 1).size() == 1)
            QCOMPARE(cell->findChild<QQuickItem *>(QStringLiteral("cellTally"))->property("text").toString(), QString());
    }

    void tappingACellOpensItsSheet_data()
    {
        QTest::addColumn<int>("dayIndex");
        QTest::addColumn<int>("columnIndex");
        QTest::addColumn<QString>("editorColumn");
        QTest::addColumn<int>("count");
        QTest::newRow("morning on Saturday") << 0 << 0 << QStringLiteral("c-morning") << 2;
        QTest::newRow("other column today") << 4 << 5 << QString() << 1;
        QTest::newRow("empty cell") << 6 << 1 << QStringLiteral("c-work") << 0;
    }
    void tappingACellOpensItsSheet()
    {
        QFETCH(int, dayIndex);
        QFETCH(int, columnIndex);
        QFETCH(QString, editorColumn);
        QFETCH(int, count);
        QQuickItem *cell = m_rig->find(QStringLiteral("cell_%1_%2").arg(dayIndex).arg(columnIndex));
        QVERIFY(cell);
        QVERIFY(QMetaObject::invokeMethod(cell, "tapped"));
        QCOMPARE(m_model->selectedDay(), kSaturday.addDays(dayIndex));
        QVERIFY(cell->property("selected").toBool());
        QObject *sheet = m_rig->find(QStringLiteral("screen"))->property("sheet").value<QObject *>();
        QTRY_VERIFY(sheet->property("opened").toBool());
        auto *cellTasks = sheet->property("cellModel").value<CellTasksModel *>();
        QCOMPARE(cellTasks->count(), count);
        QCOMPARE(m_rig->find(QStringLiteral("emptyCell"))->isVisible(), count == 0);

        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("addToCell")), "clicked"));
        const QVariantMap request = m_rig->editorRequests().value(0).toMap();
        QCOMPARE(request.value(QStringLiteral("dayKey")).toString(), dateKey(kSaturday.addDays(dayIndex)));
        QCOMPARE(request.value(QStringLiteral("columnId")).toString(), editorColumn);
    }

    // A column titled in Latin letters: the sheet's title reads from the right, the title first, then the range
    // from its start to its end, as for a Persian title.
    void latinColumnTitleKeepsTheRangeInOrder_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("latin") << QStringLiteral("Gym");
        QTest::newRow("persian") << QStringLiteral("صبح");
        QTest::newRow("override") << QStringLiteral("\u202Emyg");
    }
    void latinColumnTitleKeepsTheRangeInOrder()
    {
        QFETCH(QString, title);
        const Category *stored = m_rig->planner().state().category(QStringLiteral("c-morning"));
        QVERIFY(stored && stored->startTime && stored->endTime);
        Category column = *stored;
        column.title = title;
        m_rig->planner().saveCategory(column);
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("cell_0_0")), "tapped"));
        QObject *sheet = m_rig->find(QStringLiteral("screen"))->property("sheet").value<QObject *>();
        QTRY_VERIFY(sheet->property("opened").toBool());
        auto *label = sheet->findChild<QQuickItem *>(QStringLiteral("cellTitle"));
        QVERIFY(label);
        const QString line = label->property("text").toString();
        const testing::LineOrder order(line, label->property("font").value<QFont>());
        QVERIFY2(order.rightToLeft(), qPrintable(line));
        QCOMPARE(label->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));
        const auto start = order.span(toPersianDigits(*column.startTime));
        const auto end = order.span(toPersianDigits(*column.endTime));
        QVERIFY2(testing::LineOrder::rightOf(start, end), qPrintable(line));
        const qsizetype range = line.indexOf(QStringLiteral(" ("));
        QVERIFY(range > 0);
        QVERIFY(testing::LineOrder::rightOf(order.span(0, range), order.span(range, line.size())));
        const QString folder = qEnvironmentVariable("VORELA_SCREENSHOT_DIR");
        if (!folder.isEmpty() && title == QStringLiteral("Gym")) {
            QTest::qWait(400);
            QVERIFY(m_rig->grab(folder + QStringLiteral("/cell-sheet-latin-column.png")));
        }
    }

    void sheetFollowsThePlanner()
    {
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("cell_0_0")), "tapped"));
        QObject *sheet = m_rig->find(QStringLiteral("screen"))->property("sheet").value<QObject *>();
        auto *cellTasks = sheet->property("cellModel").value<CellTasksModel *>();
        QCOMPARE(cellTasks->count(), 2);
        // Each task of the cell is a full task tile of that task on the cell's day.
        QQuickItem *tile = nullptr;
        QTRY_VERIFY((tile = m_rig->find(QStringLiteral("taskRow_t-sport"))));
        QObject *presenter = tile->property("presenter").value<QObject *>();
        QCOMPARE(presenter->property("title").toString(), m_rig->planner().state().taskById(QStringLiteral("t-sport"))->title);
        QCOMPARE(tile->property("dayKey").toString(), dateKey(kSaturday));
        m_rig->planner().deleteTask(QStringLiteral("t-sport"));
        QCOMPARE(cellTasks->count(), 1);
        m_rig->planner().deleteTask(QStringLiteral("t-prayer"));
        QCOMPARE(cellTasks->count(), 0);
        QVERIFY(m_rig->find(QStringLiteral("emptyCell"))->isVisible());

        // A page over the screen (the editor) hides the sheet; back again, the sheet shows the same cell.
        QQuickWindow *window = m_rig->find(QStringLiteral("screen"))->window();
        QVERIFY(QMetaObject::invokeMethod(window, "pushPage", Q_ARG(QVariant, QStringLiteral("qrc:/Vorela/app/SpinnerScreen.qml")),
                                          Q_ARG(QVariant, QVariant())));
        QTRY_VERIFY(!sheet->property("visible").toBool());
        Task added = makeTask(QStringLiteral("new"), QStringLiteral("تازه"));
        added.date = dateKey(kSaturday);
        added.categoryId = QStringLiteral("c-morning");
        m_rig->planner().saveTask(added);
        QVERIFY(QMetaObject::invokeMethod(window, "popPage"));
        QTRY_VERIFY(sheet->property("opened").toBool());
        QCOMPARE(cellTasks->columnId(), QStringLiteral("c-morning"));
        QCOMPARE(cellTasks->count(), 1);
    }

    void weekStepsKeepTheSelection()
    {
        QQuickWindow *window = m_rig->find(QStringLiteral("screen"))->window();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_PageDown);
        QCOMPARE(m_model->weekStart(), kSaturday.addDays(7));
        QTest::keyClick(window, Qt::Key_PageUp);
        QCOMPARE(m_model->weekStart(), kSaturday);

        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("nextWeek")), "clicked"));
        QCOMPARE(m_model->weekStart(), kSaturday.addDays(7));
        QVERIFY(!m_rig->find(QStringLiteral("cell_4_1"))->property("selected").toBool());
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("newTaskButton")), "clicked"));
        QCOMPARE(m_rig->editorRequests().value(0).toMap().value(QStringLiteral("dayKey")).toString(),
                 dateKey(kSaturday.addDays(7)));
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("previousWeek")), "clicked"));
        QCOMPARE(m_model->weekStart(), kSaturday);
        QVERIFY(m_rig->find(QStringLiteral("cell_4_1"))->property("selected").toBool());
    }

    void columnsScreenAddsAndDeletesColumns()
    {
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("columnsButton")), "clicked"));
        QQuickItem *page = nullptr;
        QTRY_VERIFY((page = m_rig->find(QStringLiteral("columnsList"))) != nullptr);
        auto *columns = m_rig->find(QStringLiteral("columnsList"))->property("model").value<ColumnsModel *>();
        QVERIFY(columns);
        QCOMPARE(columns->rowCount(), 5);

        // A new column refused while its end is not after its start, then saved.
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("newColumnButton")), "clicked"));
        auto *draft = m_rig->find(QStringLiteral("columnTitle"))->window()->findChild<ColumnDraft *>(
            QStringLiteral("columnDraft"));
        QVERIFY(draft);
        QCOMPARE(draft->start(), QStringLiteral("05:00"));
        // The start picked on the editor's own time picker, which opens on the start: the keys turn its wheels.
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("startButton")), "clicked"));
        QQuickItem *hours = nullptr;
        QTRY_VERIFY((hours = m_rig->find(QStringLiteral("hourWheel"))) && hours->isVisible());
        QCOMPARE(hours->property("currentIndex").toInt(), 5);
        QQuickWindow *window = hours->window();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(hours->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Up);
        QCOMPARE(hours->property("currentIndex").toInt(), 4);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(hours->property("currentIndex").toInt(), 7);
        QQuickItem *minutes = m_rig->find(QStringLiteral("minuteWheel"));
        minutes->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Down);
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("timePickerConfirm")), "clicked"));
        QCOMPARE(draft->start(), QStringLiteral("07:01"));
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("startButton")), "clicked"));
        QTRY_VERIFY(hours->isVisible() && hours->property("currentIndex").toInt() == 7);
        QMetaObject::invokeMethod(hours, "positionAt", Q_ARG(QVariant, 23));
        QMetaObject::invokeMethod(hours, "selected", Q_ARG(int, 23));
        QMetaObject::invokeMethod(m_rig->find(QStringLiteral("minuteWheel")), "positionAt", Q_ARG(QVariant, 0));
        QMetaObject::invokeMethod(m_rig->find(QStringLiteral("minuteWheel")), "selected", Q_ARG(int, 0));
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("timePickerConfirm")), "clicked"));
        QCOMPARE(draft->start(), QStringLiteral("23:00"));
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("saveColumn")), "clicked"));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), week_texts::endNotAfterStart);
        draft->pick(false, 0, 0); // the end of the day
        m_rig->find(QStringLiteral("columnTitle"))->setProperty("text", QStringLiteral("  شب\u200cنشینی  "));
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("saveColumn")), "clicked"));
        QCOMPARE(columns->rowCount(), 6);
        const Category saved = columns->listed().back();
        QCOMPARE(saved.title, QStringLiteral("شب\u200cنشینی"));
        QCOMPARE(saved.endTime, QStringLiteral("24:00"));
        QCOMPARE(saved.sortOrder, 23 * 60);
        QCOMPARE(m_model->gridColumnCount(), 7);
        // The grid makes room at once: all seven columns share the width, none pushed off the card.
        QVERIFY(everyColumnOnScreen(7));

        // Deleting the work column: its tasks move to the other column of the grid.
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("column_c-work"))
                                              ->findChild<QQuickItem *>(QStringLiteral("deleteColumn")),
                                          "clicked"));
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("confirmDeleteButton")), "clicked"));
        QCOMPARE(columns->rowCount(), 5);
        QVERIFY(!m_rig->planner().state().taskById(QStringLiteral("t-standup"))->categoryId);
        QCOMPARE(m_model->gridColumnCount(), 6);
        QVERIFY(everyColumnOnScreen(6));
        QVERIFY(m_model->selectedColumnId().isEmpty()); // 10:20 is in no column now
    }

    // The column dialog's time picker, opened over the dialog, turns by the mouse wheel as the window gets it
    // from the system (a row a notch) and by Up and Down, and hands the dialog the time picked; a cancelled
    // pick changes nothing. The window then closes with both open.
    // A change of the planner (a task saved, a column renamed) leaves the columns list where it was scrolled to,
    // with the same cards, the renamed one changed in place.
    void columnsListKeepsItsPlaceAcrossAPlannerChange()
    {
        for (int hour = 0; hour < 16; ++hour)
            m_rig->planner().saveCategory(makeColumn(QStringLiteral("extra%1").arg(hour), QStringLiteral("ستون %1").arg(hour),
                                                     QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')),
                                                     QStringLiteral("%1:30").arg(hour, 2, 10, QLatin1Char('0'))));
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("columnsButton")), "clicked"));
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = m_rig->find(QStringLiteral("columnsList"))) && list->isVisible());
        QTRY_VERIFY(list->property("contentHeight").toReal() > list->height() + 400);
        list->setProperty("contentY", list->property("originY").toReal() + 400);
        const qreal scrolled = list->property("contentY").toReal();
        QQuickItem *card = m_rig->find(QStringLiteral("column_extra8"));
        QVERIFY(card);
        const QPointer<QQuickItem> kept(card);

        m_rig->planner().saveTask(makeTask(QStringLiteral("t-new"), QString::fromUtf8("کار تازه"), QStringLiteral("08:10")));
        Category renamed = makeColumn(QStringLiteral("extra8"), QString::fromUtf8("نام تازه"), QStringLiteral("08:00"),
                                      QStringLiteral("08:30"));
        m_rig->planner().saveCategory(renamed);
        QTest::qWait(50);
        // Where it was (within a pixel of text laid out again), not back at the top.
        QVERIFY2(qAbs(list->property("contentY").toReal() - scrolled) < 1,
                 qPrintable(QString::number(list->property("contentY").toReal())));
        QVERIFY(kept);
        QCOMPARE(m_rig->find(QStringLiteral("column_extra8")), kept.data());
    }

    void columnTimePickerTurnsByTheMouseWheel()
    {
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("columnsButton")), "clicked"));
        QTRY_VERIFY(m_rig->find(QStringLiteral("columnsList")) != nullptr);
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("newColumnButton")), "clicked"));
        QQuickWindow *window = m_rig->find(QStringLiteral("screen"))->window();
        QObject *dialog = window->findChild<QObject *>(QStringLiteral("columnDialog"));
        QObject *picker = window->findChild<QObject *>(QStringLiteral("columnTimePicker"));
        QVERIFY(dialog && picker);
        QTRY_VERIFY(dialog->property("opened").toBool());
        auto *draft = dialog->findChild<ColumnDraft *>(QStringLiteral("columnDraft"));
        QVERIFY(draft);
        m_rig->find(QStringLiteral("columnTitle"))->setProperty("text", QStringLiteral("عصر"));

        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("endButton")), "clicked"));
        QTRY_VERIFY(picker->property("opened").toBool());
        QQuickItem *hours = m_rig->find(QStringLiteral("hourWheel"));
        QQuickItem *minutes = m_rig->find(QStringLiteral("minuteWheel"));
        QVERIFY(hours && minutes);
        const int first = hours->property("currentIndex").toInt();
        turnWheel(hours, -120);
        QCOMPARE(hours->property("currentIndex").toInt(), first + 1);
        turnWheel(hours, -120);
        turnWheel(hours, 120);
        QCOMPARE(hours->property("currentIndex").toInt(), first + 1);
        turnWheel(minutes, -120);
        turnWheel(minutes, -120);
        QCOMPARE(minutes->property("currentIndex").toInt(), 2);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        hours->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(hours->property("currentIndex").toInt(), first + 2);
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("timePickerConfirm")), "clicked"));
        QTRY_VERIFY(!picker->property("visible").toBool());
        QCOMPARE(draft->end(), QStringLiteral("%1:02").arg(first + 2, 2, 10, QLatin1Char('0')));
        QVERIFY(dialog->property("opened").toBool());
        QCOMPARE(m_rig->find(QStringLiteral("columnTitle"))->property("text").toString(), QStringLiteral("عصر"));

        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("startButton")), "clicked"));
        QTRY_VERIFY(picker->property("opened").toBool());
        turnWheel(hours, -120);
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("timePickerCancel")), "clicked"));
        QTRY_VERIFY(!picker->property("visible").toBool());
        QCOMPARE(draft->start(), QStringLiteral("05:00"));
        QVERIFY(dialog->property("opened").toBool());

        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("startButton")), "clicked"));
        QTRY_VERIFY(picker->property("opened").toBool());
        m_rig.reset();
    }

    // The floating "new task" button stands over the screen's corner: scrolled to the end, the grid's last row,
    // with its cells' counts, ends above it, in a narrow and a wide window and with columns beyond the width.
    void newTaskButtonLeavesTheLastRowClear_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("extraColumns");
        QTest::newRow("narrowest") << QSize(420, 640) << 0;
        QTest::newRow("wide") << QSize(1400, 900) << 0;
        QTest::newRow("wide and short") << QSize(1400, 640) << 0;
        QTest::newRow("tall: nothing to scroll") << QSize(1000, 1200) << 0;
        QTest::newRow("narrowest, 13 columns") << QSize(420, 640) << 7;
        QTest::newRow("wide, 13 columns") << QSize(1400, 900) << 7;
    }
    void newTaskButtonLeavesTheLastRowClear()
    {
        QFETCH(QSize, size);
        QFETCH(int, extraColumns);
        m_model = nullptr;
        m_rig.reset(); // first: a rig going away takes the registry with it
        m_rig = std::make_unique<ScreenRig>(QDateTime(kToday, QTime(10, 20)));
        PlannerWeek week = realisticWeek(kSaturday, kToday);
        for (int i = 0; i < extraColumns; ++i)
            week.columns.push_back(makeColumn(QStringLiteral("c-extra%1").arg(i), QStringLiteral("ستون %1").arg(i),
                                              QTime(0, i * 5).toString(u"HH:mm"), QTime(0, i * 5 + 4).toString(u"HH:mm")));
        m_rig->seed(week.tasks, week.columns);
        QQuickWindow *window = m_rig->show(R"(WeekScreen { objectName: "screen"; anchors.fill: parent })",
                                           size.width(), size.height());
        QVERIFY(window);
        QQuickItem *screen = m_rig->find(QStringLiteral("screen"));
        QQuickItem *grid = m_rig->find(QStringLiteral("weekGrid"));
        QQuickItem *button = m_rig->find(QStringLiteral("newTaskButton"));
        QVERIFY(screen && grid && button);
        QQuickItem *scroller = nullptr;
        for (QQuickItem *child : screen->childItems()) {
            if (child->inherits("QQuickFlickable"))
                scroller = child;
        }
        QVERIFY(scroller);
        auto *model = screen->property("model").value<WeekGridModel *>();
        QVERIFY(model);
        QTRY_COMPARE(model->gridColumnCount(), 6 + extraColumns);
        window->grabWindow(); // lays the layouts out
        const qreal end = std::max(0.0, scroller->property("contentHeight").toReal() - scroller->height());
        scroller->setProperty("contentY", end);
        window->grabWindow();
        const QRectF gridRect = grid->mapRectToScene(QRectF(0, 0, grid->width(), grid->height()));
        const QRectF buttonRect = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        // The grid clips its cells, so a grid that ends above the button leaves every cell in view clear.
        QVERIFY2(gridRect.bottom() <= buttonRect.top() - 8,
                 qPrintable(QStringLiteral("the grid ends at %1, the button starts at %2")
                                .arg(gridRect.bottom()).arg(buttonRect.top())));
    }

    // Set VORELA_SCREENSHOT_DIR to keep pictures of the week grid, a cell's sheet and the columns screen.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("VORELA_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("set VORELA_SCREENSHOT_DIR to save screenshots");
        for (const bool light : {false, true}) {
            const QString palette = light ? QStringLiteral("light") : QStringLiteral("dark");
            AppColors::instance().setPalette(light ? AppPalette::lightPalette() : AppPalette::dark());
            QVERIFY(m_rig->grab(dir + QStringLiteral("/week-grid-%1.png").arg(palette)));
        }
        AppColors::instance().setPalette(AppPalette::dark());
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("cell_4_4")), "tapped"));
        QObject *sheet = m_rig->find(QStringLiteral("screen"))->property("sheet").value<QObject *>();
        QTRY_VERIFY(sheet->property("opened").toBool());
        QTest::qWait(300);
        QVERIFY(m_rig->grab(dir + QStringLiteral("/week-cell-sheet-dark.png")));
        AppColors::instance().setPalette(AppPalette::lightPalette());
        QVERIFY(m_rig->grab(dir + QStringLiteral("/week-cell-sheet-light.png")));
        AppColors::instance().setPalette(AppPalette::dark());
        QMetaObject::invokeMethod(sheet, "close");
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("columnsButton")), "clicked"));
        QTRY_VERIFY(m_rig->find(QStringLiteral("columnsList")) != nullptr);
        QTest::qWait(400); // the page's push transition
        QVERIFY(m_rig->grab(dir + QStringLiteral("/week-columns-dark.png")));
        QObject *dialog = m_rig->find(QStringLiteral("screen"))->window()->findChild<QObject *>(QStringLiteral("columnDialog"));
        QVERIFY(dialog);
        QVERIFY(QMetaObject::invokeMethod(dialog, "openEdit", Q_ARG(QVariant, QStringLiteral("c-noon"))));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTest::qWait(300);
        QVERIFY(m_rig->grab(dir + QStringLiteral("/week-column-dialog-dark.png")));
        AppColors::instance().setPalette(AppPalette::lightPalette());
        QVERIFY(m_rig->grab(dir + QStringLiteral("/week-column-dialog-light.png")));
        // The shared time picker over the dialog: two dims, the page darker still.
        AppColors::instance().setPalette(AppPalette::dark());
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("startButton")), "clicked"));
        QTRY_VERIFY(m_rig->find(QStringLiteral("hourWheel")) && m_rig->find(QStringLiteral("hourWheel"))->isVisible());
        QTest::qWait(300);
        QVERIFY(m_rig->grab(dir + QStringLiteral("/week-column-time-dark.png")));
        AppColors::instance().setPalette(AppPalette::lightPalette());
        QVERIFY(m_rig->grab(dir + QStringLiteral("/week-column-time-light.png")));
    }

private:
    // A turn of the mouse wheel over the middle of `item`, sent to its window as the system sends it: `down` in
    // eighths of a degree (a notch is 120; positive is away from the user).
    static void turnWheel(QQuickItem *item, int down)
    {
        QQuickWindow *window = item->window();
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, down), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(window, &wheel);
    }

    // Every grid column's cells stand inside the grid's visible width, with the tasks the model gives them.
    bool everyColumnOnScreen(int count)
    {
        QQuickItem *list = m_rig->find(QStringLiteral("weekColumns"));
        const double share = (list->width() - 86) / count;
        for (int column = 0; column < count; ++column) {
            for (int day = 0; day < 7; ++day) {
                QQuickItem *cell = nullptr;
                if (!QTest::qWaitFor([&] { return (cell = m_rig->find(QStringLiteral("cell_%1_%2").arg(day).arg(column))); }))
                    return false;
                const QPointF at = cell->mapToItem(list, QPointF(0, 0));
                if (!QTest::qWaitFor([&] { return qAbs(cell->width() - share) < 0.5; })) {
                    qWarning() << "column" << column << "is" << cell->width() << "wide, not" << share;
                    return false;
                }
                if (at.x() < -0.5 || at.x() + cell->width() > list->width() + 0.5) {
                    qWarning() << "column" << column << "stands off the grid at" << at.x();
                    return false;
                }
                const int tasks = int(m_model->cellTasks(day, column).size());
                if (cell->property("info").toMap().value(QStringLiteral("count"), tasks).toInt() != tasks) {
                    qWarning() << "cell" << day << column << "does not show its" << tasks << "tasks";
                    return false;
                }
            }
        }
        return true;
    }

    std::unique_ptr<ScreenRig> m_rig;
    WeekGridModel *m_model = nullptr;
};

QTEST_MAIN(TestWeekScreen)
#include "tst_week_screen.moc"
