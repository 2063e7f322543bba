// The cell sheet's model: one day and one column of the week grid, its header texts, and a list that follows
// the planner as tasks move in and out of the cell.

#include "core/utils/dates.h"
#include "state/shared/planner_controller.h"
#include "state/week/cell_tasks_model.h"
#include "state/week/week_grid_model.h"
#include "state/week/week_texts.h"

#include "planner_records.h"
#include "screen_rig.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace vorela;
using namespace vorela::testing;

namespace {
const QDate kDay(2025, 10, 14); // a Tuesday

// A task on kDay in the given column; std::nullopt puts it in no column, which the grid shows
// under the other column. The id is passed as the title too.
Task in(const char *id, std::optional<QString> column, std::optional<QString> start = std::nullopt)
{
    Task task = makeTask(QString::fromLatin1(id), QString::fromLatin1(id), std::move(start));
    task.date = dateKey(kDay);
    task.categoryId = std::move(column);
    return task;
}
} // namespace

// The model is given a planner, then a day key, then a column id; the checks read the title, count
// and rows that follow from the three together.
class TestCellTasksModel : public QObject
{
    Q_OBJECT
private slots:
    void header_data()
    {
        QTest::addColumn<QString>("columnId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("editorColumn");
        // The title comes first, isolated by U+2068 and U+2069 so that its direction cannot
        // disturb the hours in brackets after it.
        QTest::newRow("titled column") << QStringLiteral("work") << QStringLiteral("\u2068کار\u2069 (۰۸:۰۰ تا ۱۲:۰۰)") << 2
                                       << QStringLiteral("work");
        // A title of spaces counts as none: the hours stand alone, without brackets. The column
        // has no tasks, so this row also covers the subtitle without a count.
        QTest::newRow("blank title") << QStringLiteral("blank") << QStringLiteral("۱۸:۰۰ تا ۲۴:۰۰") << 0
                                     << QStringLiteral("blank");
        // The other column is not a stored one. Its tasks have no categoryId, so the column id for
        // the editor is empty and not the grid's own id.
        QTest::newRow("other column") << weekgrid::kOtherColumnId << week_texts::otherColumn << 1 << QString();
    }
    void header()
    {
        QFETCH(QString, columnId);
        QFETCH(QString, title);
        QFETCH(int, count);
        QFETCH(QString, editorColumn);
        ScreenRig rig(QDateTime(kDay, QTime(9, 0)));
        // b at 10:00 is seeded before a at 08:30, so the check on the first row below shows that
        // the model sorts by start time.
        rig.seed({in("b", QStringLiteral("work"), QStringLiteral("10:00")), in("a", QStringLiteral("work"), QStringLiteral("08:30")),
                  in("loose", std::nullopt)},
                 {makeColumn(QStringLiteral("work"), QStringLiteral("کار"), QStringLiteral("08:00"), QStringLiteral("12:00")),
                  makeColumn(QStringLiteral("blank"), QStringLiteral("  "), QStringLiteral("18:00"), QStringLiteral("24:00"))});
        CellTasksModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setPlanner(&rig.planner());
        model.setDayKey(dateKey(kDay));
        model.setColumnId(columnId);
        QCOMPARE(model.title(), title);
        QCOMPARE(model.count(), count);
        QCOMPARE(model.editorColumnId(), editorColumn);
        // Weekdays are numbered from Saturday as 0, so the Tuesday of kDay is 3.
        const QString day = iranWeekdayName(3) + QLatin1Char(' ') + jalaliDayMonth(kDay);
        // With no tasks the comma and the count are left out, and the subtitle is the day alone.
        QCOMPARE(model.subtitle(), count ? day + QStringLiteral("، ") + toPersianDigits(QString::number(count)) + QStringLiteral(" کار")
                                         : day);
        if (columnId == QLatin1String("work")) // by start time
            QCOMPARE(model.data(model.index(0), CellTasksModel::TaskIdRole).toString(), QStringLiteral("a"));
    }

    void followsThePlanner()
    {
        ScreenRig rig(QDateTime(kDay, QTime(9, 0)));
        rig.seed({in("a", QStringLiteral("work")), in("b", QStringLiteral("work"))},
                 {makeColumn(QStringLiteral("work"), QStringLiteral("کار"), QStringLiteral("08:00"), QStringLiteral("12:00"))});
        CellTasksModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setPlanner(&rig.planner());
        model.setDayKey(dateKey(kDay));
        model.setColumnId(QStringLiteral("work"));
        QCOMPARE(model.count(), 2);
        // Moved to another day, then its column deleted: each change shows at once.
        Task moved = *rig.planner().state().taskById(QStringLiteral("a"));
        moved.date = dateKey(kDay.addDays(1));
        rig.planner().saveTask(moved);
        // a is now on the next day, so b alone is left in this cell.
        QCOMPARE(model.count(), 1);
        // Deleting the column does not delete b, it takes b out of the column. The cell is then
        // empty, and b turns up under the other column in the last check.
        rig.planner().deleteCategory(QStringLiteral("work"));
        QCOMPARE(model.count(), 0);
        // The column can no longer be looked up at this point, but the header keeps its text and
        // does not go blank while the sheet is still open.
        QCOMPARE(model.title(), QStringLiteral("\u2068کار\u2069 (۰۸:۰۰ تا ۱۲:۰۰)")); // the last title it had
        model.setColumnId(weekgrid::kOtherColumnId);
        // This is b; a has no part in it, as it was moved to another day.
        QCOMPARE(model.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCellTasksModel)
#include "tst_cell_tasks_model.moc"
