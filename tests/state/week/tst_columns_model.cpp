// The columns screen and its dialog: clock texts and their fallbacks, the dialog's validation and the column it
// saves, the list's order and counts, and the delete question.

#include "core/messages.h"
#include "data/repositories/planner_repository.h"
#include "state/shared/planner_controller.h"
#include "state/shared/services.h"
#include "state/shared/space_controller.h"
#include "state/week/columns_model.h"
#include "state/week/week_texts.h"

#include "planner_records.h"
#include "screen_rig.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace vorela;
using namespace vorela::testing;
namespace ce = vorela::columnedit;

// addColumn and QFETCH pass values through Qt's meta-type system, which this makes the type known
// to. The macro has to stand at global scope, with the type's full name, and before the first use.
Q_DECLARE_METATYPE(vorela::columnedit::PickerTime)

namespace {
const QDateTime kNow(QDate(2025, 10, 15), QTime(9, 0));
} // namespace

// The first tests check the columnedit functions alone. The later ones run ColumnDraft and
// ColumnsModel over a rig and read the results back from its repository, so they check what was
// stored and not just what the dialog shows.
class TestColumnsModel : public QObject
{
    Q_OBJECT
private slots:
    void clockTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("end");
        QTest::newRow("05:30") << QStringLiteral("05:30") << true << true;
        QTest::newRow("00:00") << QStringLiteral("00:00") << true << true;
        QTest::newRow("23:59") << QStringLiteral("23:59") << true << true;
        // 24:00 is the one text whose answer depends on the role: it can end a day but not start
        // one.
        QTest::newRow("24:00 ends a day") << QStringLiteral("24:00") << false << true;
        // Both parts need two digits, though pickers and validation still have to cope with such a
        // text when it is already stored.
        QTest::newRow("one-digit hour") << QStringLiteral("5:00") << false << false;
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("25:00") << QStringLiteral("25:00") << false << false;
        QTest::newRow("10:60") << QStringLiteral("10:60") << false << false;
        // QChar::isDigit is true for Persian digits as well, so a check built on it alone would
        // let this text through.
        QTest::newRow("Persian digits") << QStringLiteral("۰۵:۰۰") << false << false;
        QTest::newRow("seconds") << QStringLiteral("05:00:00") << false << false;
    }
    void clockTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, start);
        QFETCH(bool, end);
        // Without the second argument the text is judged as a start.
        QCOMPARE(ce::isClock(text), start);
        QCOMPARE(ce::isClock(text, true), end);
    }

    // Where the picker opens; a text the service sent malformed opens on the default and is not replaced.
    void pickerTime_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("isStart");
        QTest::addColumn<ce::PickerTime>("expected");
        QTest::newRow("start") << QStringLiteral("07:45") << true << ce::PickerTime{7, 45};
        // The picker has no hour 24, so an end of 24:00 opens at 0:00; pickedText below turns that
        // back into 24:00.
        QTest::newRow("end at midnight") << QStringLiteral("24:00") << false << ce::PickerTime{0, 0};
        QTest::newRow("malformed start") << QStringLiteral("5:00") << true << ce::PickerTime{5, 0};
        QTest::newRow("empty start") << QString() << true << ce::PickerTime{5, 0};
        // A malformed text is not read piece by piece, which would give 7:03: the picker opens on
        // the default end, 6:00.
        QTest::newRow("malformed end") << QStringLiteral("7:3") << false << ce::PickerTime{6, 0};
        // 24:00 is well formed only as an end. As a start it falls back to the default, 5:00.
        QTest::newRow("start of 24:00") << QStringLiteral("24:00") << true << ce::PickerTime{5, 0};
    }
    void pickerTime()
    {
        QFETCH(QString, stored);
        QFETCH(bool, isStart);
        QFETCH(ce::PickerTime, expected);
        QCOMPARE(ce::pickerTime(stored, isStart), expected);
    }

    void pickedText()
    {
        QCOMPARE(ce::pickedText(7, 5, true), QStringLiteral("07:05"));
        QCOMPARE(ce::pickedText(0, 0, true), QStringLiteral("00:00"));
        // Midnight depends on the side: the same pick is 00:00 as a start and 24:00 as an end, so
        // a column can run to the end of its day.
        QCOMPARE(ce::pickedText(0, 0, false), QStringLiteral("24:00"));
        QCOMPARE(ce::pickedText(23, 59, false), QStringLiteral("23:59"));
    }

    void validation_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the defaults") << QStringLiteral("05:00") << QStringLiteral("06:00") << false;
        QTest::newRow("the whole day") << QStringLiteral("00:00") << QStringLiteral("24:00") << false;
        // A column lies within one day. 23:00 to 06:00 is refused, not taken as running past
        // midnight.
        QTest::newRow("end before start") << QStringLiteral("23:00") << QStringLiteral("06:00") << true;
        // The end must be later than the start, so a column of no length is refused.
        QTest::newRow("equal") << QStringLiteral("08:00") << QStringLiteral("08:00") << true;
        // Compared as text, "5:00" comes after "06:00" and would be refused. By minutes 300 is
        // less than 360, so an old column can still be saved with its time untouched.
        QTest::newRow("a service's one-digit start, read by its minutes") << QStringLiteral("5:00") << QStringLiteral("06:00") << false;
        // 540 minutes against 360: being malformed does not excuse a start from the order check.
        QTest::newRow("a service's one-digit start after the end") << QStringLiteral("9:00") << QStringLiteral("06:00") << true;
        // With nothing to compare, the column is let through, so one without a start can still be
        // edited.
        QTest::newRow("an empty start cannot be compared") << QString() << QStringLiteral("06:00") << false;
    }
    void validation()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, refused);
        const auto refusal = ce::validate(start, end);
        QCOMPARE(refusal.has_value(), refused);
        // The refusal is read only when there is one, as an empty optional must not be
        // dereferenced.
        if (refused)
            QCOMPARE(*refusal, week_texts::endNotAfterStart);
    }

    void newColumnWithTheDefaults()
    {
        ScreenRig rig(kNow);
        ColumnDraft draft;
        draft.setPlanner(&rig.planner());
        draft.startNew(QStringLiteral("study"));
        QVERIFY(draft.isNew());
        QCOMPARE(draft.dialogTitle(), week_texts::newColumn);
        QCOMPARE(draft.startButton(), QStringLiteral("از ۰۵:۰۰"));
        QCOMPARE(draft.endButton(), QStringLiteral("تا ۰۶:۰۰"));
        // A title of spaces is trimmed on saving, so the column is stored with an empty title.
        draft.setTitle(QStringLiteral("   "));
        QVERIFY(draft.save());
        // Read from the repository and not from the draft, to show that the save got as far as the
        // store.
        const std::vector<Category> stored = rig.repository().categories();
        QCOMPARE(stored.size(), size_t(1));
        QCOMPARE(stored[0].title, QString());
        QCOMPARE(stored[0].space, Space::study);
        // 300 is 5 × 60, the minutes from midnight to the 05:00 start.
        QCOMPARE(stored[0].sortOrder, 300);
        QCOMPARE(stored[0].startTime, QStringLiteral("05:00"));
        QCOMPARE(stored[0].endTime, QStringLiteral("06:00"));
        // A new column gets a random UUID as its id. A text that is no UUID parses to a null one,
        // whose version is not Random, so this checks the format too.
        QCOMPARE(QUuid::fromString(stored[0].id).version(), QUuid::Random);
    }

    void refusedSaveStaysOpenAndStoresNothing()
    {
        ScreenRig rig(kNow);
        ColumnDraft draft;
        draft.setPlanner(&rig.planner());
        // Messages is one object shared by the whole program, so the spy is made inside the test
        // and counts from here on.
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        // A start of 23:00 against the default end of 06:00, which is earlier, so the save must
        // fail.
        draft.pick(true, 23, 0);
        QVERIFY(!draft.save());
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), week_texts::endNotAfterStart);
        QVERIFY(rig.repository().categories().empty());
        // Midnight as an end becomes 24:00, or 1440 minutes, which is after 23:00 at 1380. The
        // refused draft kept its start, so this one pick is enough to make it valid.
        draft.pick(false, 0, 0);
        QCOMPARE(draft.endButton(), QStringLiteral("تا ۲۴:۰۰"));
        // The button says 24:00 while the picker stands at hour 0: two views of the same stored
        // end.
        QCOMPARE(draft.pickerHour(false), 0);
        QVERIFY(draft.save());
    }

    // Editing only the title of a column the service sent with "5:00" keeps that text as it came.
    void malformedTimesStayUntilPicked()
    {
        ScreenRig rig(kNow);
        rig.seed({}, {makeColumn(QStringLiteral("m"), QStringLiteral("صبح"), QStringLiteral("5:00"), QStringLiteral("06:00")),
                      makeColumn(QStringLiteral("a"), QStringLiteral("الف"), QStringLiteral("04:00"), QStringLiteral("05:00")),
                      makeColumn(QStringLiteral("z"), QStringLiteral("ب"), QStringLiteral("23:00"), QStringLiteral("24:00"))});
        ColumnsModel columns;
        QAbstractItemModelTester tester(&columns, QAbstractItemModelTester::FailureReportingMode::QtTest);
        columns.setPlanner(&rig.planner());
        // Well-formed starts by time; the malformed one after them.
        QStringList order;
        for (const Category &c : columns.listed())
            order << c.id;
        // a starts at 04:00 and z at 23:00. m holds "5:00" and comes last, although read by its
        // minutes it would stand between them.
        QCOMPARE(order, (QStringList{"a", "z", "m"}));

        ColumnDraft draft;
        draft.setPlanner(&rig.planner());
        QVERIFY(draft.load(QStringLiteral("m")));
        QVERIFY(!draft.isNew());
        QCOMPARE(draft.dialogTitle(), week_texts::editColumn);
        // The picker opens at 5:00 for the malformed text, but opening it changes nothing in the
        // draft.
        QCOMPARE(draft.pickerHour(true), 5);
        QCOMPARE(draft.pickerMinute(true), 0);
        draft.setTitle(QStringLiteral("صبحگاه"));
        QVERIFY(draft.save());
        // Only a pick rewrites a time. A save that wrote back what the picker shows would have
        // turned this into "05:00".
        QCOMPARE(rig.repository().category(QStringLiteral("m"))->startTime, QStringLiteral("5:00"));
        QCOMPARE(rig.repository().category(QStringLiteral("m"))->title, QStringLiteral("صبحگاه"));
        // Picking the very time already shown still counts as a pick, and the text is stored in
        // its two-digit form.
        draft.pick(true, 5, 0);
        QVERIFY(draft.save());
        QCOMPARE(rig.repository().category(QStringLiteral("m"))->startTime, QStringLiteral("05:00"));
    }

    // The dialog's three fields go onto the column as stored at save: a change made elsewhere to what the
    // dialog does not show stays, and a column deleted meanwhile does not come back.
    void editAppliesItsFieldsToTheStoredColumn()
    {
        ScreenRig rig(kNow);
        Category work = makeColumn(QStringLiteral("work"), QStringLiteral("کار"), QStringLiteral("08:00"), QStringLiteral("12:00"));
        work.icon = QStringLiteral("spa");
        rig.seed({}, {work});
        ColumnDraft draft;
        draft.setPlanner(&rig.planner());
        QVERIFY(draft.load(QStringLiteral("work")));
        // Stands for a change made while the dialog is open: the draft was loaded before it and
        // still holds the old title.
        Category elsewhere = work;
        elsewhere.icon = QStringLiteral("mosque");
        elsewhere.title = QStringLiteral("کار بیرون");
        rig.planner().saveCategory(elsewhere);
        // The one field the user touches. The icon check below fails if save writes back the whole
        // column as it was loaded.
        draft.pick(false, 13, 0);
        QVERIFY(draft.save());
        const auto saved = rig.repository().category(QStringLiteral("work"));
        QVERIFY(saved);
        QCOMPARE(saved->icon, QStringLiteral("mosque"));
        QCOMPARE(saved->title, QStringLiteral("کار")); // the field still wins over a rename made elsewhere
        QCOMPARE(saved->endTime, QStringLiteral("13:00"));

        // Loaded again so that the draft holds a column that exists; it is then deleted behind the
        // dialog's back.
        QVERIFY(draft.load(QStringLiteral("work")));
        rig.planner().deleteCategory(QStringLiteral("work"));
        // Made after the earlier saves, so the single message counted below can only come from
        // this one.
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        draft.setTitle(QStringLiteral("دوباره"));
        QVERIFY(draft.save()); // nothing left to edit: the dialog closes
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), week_texts::columnGone);
        QVERIFY(!rig.planner().state().category(QStringLiteral("work")));
        const auto stored = rig.repository().category(QStringLiteral("work"));
        // Either form of deletion will do: the record is gone, or it is kept and marked with
        // deletedAt.
        QVERIFY(!stored || stored->deletedAt);
    }

    void listShowsTheSpacesColumnsWithTheirTasks()
    {
        ScreenRig rig(kNow);
        Task one = makeTask(QStringLiteral("1"), QStringLiteral("یک"));
        one.categoryId = QStringLiteral("work");
        Task two = makeTask(QStringLiteral("2"), QStringLiteral("دو"));
        two.categoryId = QStringLiteral("work");
        // On another date than the rig's day, yet part of the count of 2 below: a column's count
        // covers tasks of all days.
        two.date = QStringLiteral("2026-01-01");
        // In the same column but in the study space, so it is not counted while the other space is
        // shown.
        Task study = makeTask(QStringLiteral("3"), QStringLiteral("سه"), std::nullopt, Space::study);
        study.categoryId = QStringLiteral("work");
        rig.seed({one, two, study},
                 {makeColumn(QStringLiteral("work"), QStringLiteral("کار"), QStringLiteral("08:00"), QStringLiteral("12:00")),
                  makeColumn(QStringLiteral("blank"), QString(), QStringLiteral("13:00"), QStringLiteral("14:00")),
                  makeColumn(QStringLiteral("untimed"), QStringLiteral("بی‌ساعت")),
                  makeColumn(QStringLiteral("s"), QStringLiteral("درس"), QStringLiteral("08:00"), QStringLiteral("09:00"), Space::study)});
        ColumnsModel columns;
        QAbstractItemModelTester tester(&columns, QAbstractItemModelTester::FailureReportingMode::QtTest);
        columns.setPlanner(&rig.planner());
        // Four columns are stored: the one without hours and the one of the study space are left
        // out.
        QCOMPARE(columns.rowCount(), 2);
        QCOMPARE(columns.screenTitle(), week_texts::columnsTitle);
        QCOMPARE(columns.data(columns.index(0), ColumnsModel::CountTextRole).toString(), QStringLiteral("۲ کار"));
        QCOMPARE(columns.data(columns.index(0), ColumnsModel::SubtitleRole).toString(), QStringLiteral("۰۸:۰۰ تا ۱۲:۰۰"));
        // Without a title the hours move up into its place, and the subtitle is left empty so that
        // they do not show twice.
        QCOMPARE(columns.data(columns.index(1), ColumnsModel::TitleRole).toString(), QStringLiteral("۱۳:۰۰ تا ۱۴:۰۰"));
        QCOMPARE(columns.data(columns.index(1), ColumnsModel::SubtitleRole).toString(), QString());
        // The isolates are nested: the inner pair holds the column's title, the outer pair the
        // whole label inside the quotation marks.
        QCOMPARE(columns.deleteQuestion(QStringLiteral("work")),
                 QStringLiteral("ستون «\u2068\u2068کار\u2069 (۰۸:۰۰ تا ۱۲:۰۰)\u2069» حذف شود؟ کارهای داخلش حذف نمی\u200cشوند و در «سایر ساعت\u200cها» می\u200cمانند."));

        // Deleting takes the tasks of both spaces out of the column and keeps their days.
        columns.deleteColumn(QStringLiteral("work"));
        QCOMPARE(columns.rowCount(), 1);
        // This is the study task, which was not even counted in the list. It must be released too,
        // or it would point at a column that no longer exists.
        QVERIFY(!rig.repository().task(QStringLiteral("3"))->categoryId);
        QCOMPARE(rig.repository().task(QStringLiteral("2"))->date, QStringLiteral("2026-01-01"));

        // The same model object is kept: its title and rows must follow the space without a new
        // setPlanner.
        rig.services().space().select(Space::study);
        QCOMPARE(columns.screenTitle(), week_texts::columnsStudyTitle);
        QCOMPARE(columns.rowCount(), 1);
        // The one study task was in the deleted column, not in this one, so the count is written
        // as zero and not left blank.
        QCOMPARE(columns.data(columns.index(0), ColumnsModel::CountTextRole).toString(), QStringLiteral("۰ کار"));
    }
};

QTEST_GUILESS_MAIN(TestColumnsModel)
#include "tst_columns_model.moc"
