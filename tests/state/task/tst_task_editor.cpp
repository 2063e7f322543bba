// The task editor's rules through the object behind its page, over a real store: a new task's defaults, the
// controls' changes to the working copy, the title check, and saving or deleting onto the task as it is stored
// at that moment.
#include "core/json.h"
#include "core/messages.h"
#include "state/task/task_editor.h"
#include "state/task/task_texts.h"

#include "offline_planner.h"
#include "planner_records.h"

#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

using namespace vorela;
using namespace vorela::testing;

namespace {

// Sets up a small planner on a settable clock, fills its store with columns or a task, and drives
// a TaskEditorController the way its page would. Whatever a test seeds goes into the repository or
// store before rig.build() hands out the planner; then the editor gets that planner, opens a task,
// takes control changes and finally saves or removes. Edits live in the editor's working copy,
// read through editor.task(), while rig.stored() shows what the store holds, so the tests can tell
// the two apart. Changes "from elsewhere" are made through the planner or the repository between
// opening and saving, which is why the order of those calls matters.
const QDate kDay(2025, 3, 26); // a Wednesday
// Must name the same day as kDay: tests give the planner the QDate and the editor or task this
// key.
const QString kDayKey = QStringLiteral("2025-03-26");

// The daily columns leave gaps from 05:00 to 06:00, 12:00 to 16:00 and after 22:00, and several
// rows depend on them: 13:00 and 14:00 must fall in no column. "open" has no times at all. The
// study column covers 05:00 to 09:00, so 08:00 has a column in both spaces but 10:00 only in the
// daily one.
void addColumns(OfflinePlanner &rig)
{
    rig.repository->saveCategory(makeColumn("night", "شب", "00:00", "05:00"));
    rig.repository->saveCategory(makeColumn("morning", "صبح", "06:00", "12:00"));
    rig.repository->saveCategory(makeColumn("evening", "عصر", "16:00", "22:00"));
    rig.repository->saveCategory(makeColumn("open", "بی‌زمان"));
    rig.repository->saveCategory(makeColumn("s-morning", "صبح درسی", "05:00", "09:00", Space::study));
}

// Offset 15, early notice 30 and three ticks all differ from the new-task defaults 0, 10 and 1, so
// a field that wrongly fell back to its default would show. Tests also call this again to get the
// expected stored value, so it has to return the same task on every call.
Task baseTask()
{
    Task task = makeTask("t1", "ورزش", QStringLiteral("08:00"));
    task.date = kDayKey;
    task.categoryId = QStringLiteral("morning");
    task.reminderType = ReminderType::alarm;
    task.reminderOffsetMinutes = 15;
    task.notifyBeforeMinutes = 30;
    task.checklistTotal = 3;
    return task;
}

// Every key of `expected` (a JSON map) has that value in the task's JSON.
void compareFields(const Task &task, const char *expected)
{
    const Json actual = task.toJson();
    const Json wanted = Json::parse(expected);
    // Keys absent from the expected text are not checked, so a row states only the fields it is
    // about. A failing QVERIFY2 marks the test as failed but returns from this helper only; the
    // calling test goes on with its next statement.
    for (const auto &[key, value] : wanted.items())
        QVERIFY2(actual.at(key) == value, qPrintable(QString::fromStdString(key + ": " + actual.at(key).dump())));
}

// Carries out one "verb argument" command from a data row. Times need two-digit hours and minutes,
// as the text is cut by position: "start 17:05" takes "17" from the left and "05" from index 3,
// giving setTime(true, 17, 5). A verb that matches no branch fails the test, so a typing error in
// a row cannot pass as a command without effect.
void run(TaskEditorController &editor, const QString &command)
{
    const QStringList words = command.split(QLatin1Char(' '));
    const QString verb = words.value(0);
    // value() gives an empty string when the command has no second word, where indexing would be
    // out of range.
    const QString arg = words.value(1);
    if (verb == "reminder")
        editor.setReminderType(arg);
    else if (verb == "offset")
        editor.setReminderOffset(arg.toInt());
    else if (verb == "early")
        editor.setEarlyNotification(arg == "on");
    else if (verb == "notify")
        editor.setNotifyBefore(arg.toInt());
    else if (verb == "start" || verb == "end")
        editor.setTime(verb == "start", arg.left(2).toInt(), arg.mid(3).toInt());
    else if (verb == "column")
        editor.selectColumn(arg);
    else if (verb == "space")
        editor.selectSpace(arg);
    else if (verb == "repeat")
        editor.setRepeat(arg);
    else if (verb == "weekday")
        editor.toggleWeekday(arg.toInt());
    else if (verb == "ticks")
        editor.setChecklistTotal(arg.toInt());
    else if (verb == "date")
        editor.setDate(arg);
    else
        QFAIL(qPrintable("unknown command " + command));
}

} // namespace

// Qt Test runs the private slots, and before a slot with a _data twin it runs that twin to build
// the rows QFETCH reads. The class has no fields, so planner and editor state never passes from
// one slot or row to the next.
class TestTaskEditor : public QObject
{
    Q_OBJECT
private slots:
    void newTask_data();
    void newTask();
    void controls_data();
    void controls();
    void saveChecksTheTitle_data();
    void saveChecksTheTitle();
    void saveKeepsWhatChangedElsewhere();
    void saveWritesOnlyWhatThePageChanged_data();
    void saveWritesOnlyWhatThePageChanged();
    void saveAfterADeleteElsewhereOffersANewTask();
    void deleteKeepsThePagesChanges();
    void malformedTimesFromTheService_data();
    void malformedTimesFromTheService();
    void deleteQuestionFollowsTheRepeat();
};

void TestTaskEditor::newTask_data()
{
    QTest::addColumn<QTime>("now");
    // Empty means the page was opened without a column.
    QTest::addColumn<QString>("columnId");
    QTest::addColumn<QString>("expected");
    // The next whole hour after 23:40 wraps round to 00:00, yet the date stays the one given to
    // openNew instead of moving on to the 27th.
    QTest::newRow("23:40: midnight, in the column holding it")
        << QTime(23, 40) << "" << R"({"startTime":"00:00","categoryId":"night","date":"2025-03-26"})";
    QTest::newRow("next whole hour in its column") << QTime(10, 15) << "" << R"({"startTime":"11:00","categoryId":"morning"})";
    // 14:00 lies in the gap between morning, which ends at 12:00, and evening, which begins at
    // 16:00, so the task gets no column.
    QTest::newRow("next whole hour outside every column") << QTime(13, 10) << "" << R"({"startTime":"14:00","categoryId":null})";
    QTest::newRow("a column: its start") << QTime(10, 15) << "evening" << R"({"startTime":"16:00","categoryId":"evening"})";
    // With no start to take from the column, the hour comes from the clock. The requested column
    // still wins over "morning", although that one holds 11:00.
    QTest::newRow("a column without a start: kept, next hour")
        << QTime(10, 15) << "open" << R"({"startTime":"11:00","categoryId":"open"})";
    // An unknown id must not end up in the task: the result is the same as with no column given,
    // 11:00 and the column holding it.
    QTest::newRow("a column id that names none") << QTime(10, 15) << "gone" << R"({"startTime":"11:00","categoryId":"morning"})";
}

void TestTaskEditor::newTask()
{
    QFETCH(QTime, now);
    QFETCH(QString, columnId);
    QFETCH(QString, expected);
    // The clock stands on 20 March while the page opens for the 26th, so the expected date can
    // only come from kDayKey.
    OfflinePlanner rig(QDateTime(QDate(2025, 3, 20), now));
    addColumns(rig);
    TaskEditorController editor;
    editor.setPlanner(&rig.build());
    // The proposed start is worked out from the current time, so the editor has to read the rig's
    // clock for the rows to hold at any hour.
    editor.setClock(&rig.clock);
    QVERIFY(editor.openNew(kDayKey, columnId));
    QVERIFY(editor.isNew());
    compareFields(editor.task(), expected.toUtf8().constData());
    // The defaults of every new task.
    compareFields(editor.task(), R"({"space":"daily","repeat":"none","weekdays":[],"checklistTotal":1,"progress":{},
        "reminderType":"alarm","reminderOffsetMinutes":0,"notifyBeforeMinutes":10,"pinned":false,"endTime":null,
        "repeatUntil":null,"deletedAt":null,"title":"","description":""})");
    // fromString gives a null UUID for text it cannot parse, and that one has no random version,
    // so a single check covers both the form and the kind of the id.
    QCOMPARE(QUuid::fromString(editor.taskId()).version(), QUuid::Random);
}

// Commands are separated by semicolons and run in order on baseTask(): Wednesday, 08:00 in
// "morning", alarm with offset 15, early notice 30 and three ticks.
void TestTaskEditor::controls_data()
{
    QTest::addColumn<QString>("commands");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no reminder: early notification off, offset kept")
        << "reminder none" << R"({"reminderType":"none","notifyBeforeMinutes":0,"reminderOffsetMinutes":15})";
    // Switching the reminder off set the early notice to 0, and switching it on again does not
    // bring back the 30.
    QTest::newRow("alarm again: the offset as before")
        << "reminder none;reminder alarm" << R"({"reminderType":"alarm","notifyBeforeMinutes":0,"reminderOffsetMinutes":15})";
    QTest::newRow("notification leaves the early one") << "reminder notification" << R"({"notifyBeforeMinutes":30})";
    // The earlier choice of 60 is not remembered across off and on.
    QTest::newRow("early on always gives 10") << "notify 60;early off;early on" << R"({"notifyBeforeMinutes":10})";
    QTest::newRow("start outside every column: out of its column")
        << "start 13:00" << R"({"startTime":"13:00","categoryId":null})";
    QTest::newRow("start inside a column: into it") << "start 17:05" << R"({"startTime":"17:05","categoryId":"evening"})";
    // 08:00 is outside 16:00 to 22:00, so choosing the column moves the start to 16:00.
    QTest::newRow("column that does not hold the start: its start")
        << "column evening" << R"({"startTime":"16:00","categoryId":"evening"})";
    QTest::newRow("column that holds the start: start kept")
        << "column morning" << R"({"startTime":"08:00","categoryId":"morning"})";
    // The first step moves the start to 16:00. Morning does not hold that, so the second step
    // gives morning's own start, 06:00, and not the 08:00 the task began with.
    QTest::newRow("from column to column") << "column evening;column morning"
        << R"({"startTime":"06:00","categoryId":"morning"})";
    QTest::newRow("space: start kept, the new space's column") << "space study"
        << R"({"space":"study","startTime":"08:00","categoryId":"s-morning"})";
    // 10:00 still fits the daily morning column, but the study column ends at 09:00, so the change
    // of space clears the column and leaves the start alone.
    QTest::newRow("space: no column holds the start")
        << "start 10:00;space study" << R"({"space":"study","startTime":"10:00","categoryId":null})";
    // Weekdays are numbered 0 to 6 with Wednesday as 4, which makes Saturday 0. Choosing weekly
    // with no days set picks the weekday of the task's date.
    QTest::newRow("weekly on a Wednesday: Wednesday") << "repeat weekly" << R"({"repeat":"weekly","weekdays":[4]})";
    QTest::newRow("the last weekday can go") << "repeat weekly;weekday 4" << R"({"repeat":"weekly","weekdays":[]})";
    // Weekly puts in 4, then the toggles add 0 and 6. The list is kept in ascending order, not in
    // the order of the taps, and it survives the change to daily.
    QTest::newRow("weekdays sorted, kept when leaving weekly")
        << "repeat weekly;weekday 0;weekday 6;repeat daily" << R"({"repeat":"daily","weekdays":[0,4,6]})";
    // 29 March is a Saturday, yet the day chosen earlier stays: a list that already has days is
    // not replaced by the new date's weekday.
    QTest::newRow("weekly again after a date change keeps the days")
        << "repeat weekly;repeat none;date 2025-03-29;repeat weekly" << R"({"repeat":"weekly","weekdays":[4],"date":"2025-03-29"})";
    QTest::newRow("an end before the start is kept") << "end 07:00" << R"({"startTime":"08:00","endTime":"07:00"})";
    // Values out of range are ignored, not clamped: clamping would turn the final 0 into 1, while
    // the expected count is still 4.
    QTest::newRow("only 1 to 4 ticks") << "ticks 4;ticks 5;ticks 0" << R"({"checklistTotal":4})";
}

void TestTaskEditor::controls()
{
    QFETCH(QString, commands);
    QFETCH(QString, expected);
    OfflinePlanner rig(QDateTime(kDay, QTime(9, 0)));
    addColumns(rig);
    rig.repository->saveTask(baseTask());
    TaskEditorController editor;
    editor.setPlanner(&rig.build());
    QVERIFY(editor.openTask("t1"));
    // The whole chain runs on one editor, so a later command sees the effects of the earlier ones.
    for (const QString &command : commands.split(QLatin1Char(';')))
        run(editor, command);
    compareFields(editor.task(), expected.toUtf8().constData());
    QCOMPARE(rig.stored("t1"), baseTask()); // nothing stored before save
}

void TestTaskEditor::saveChecksTheTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    // The result codes travel as int, so the enum needs no metatype to serve as a test column.
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("storedTitle");
    QTest::addColumn<QString>("storedDescription");
    // A description alone does not make up for a missing title.
    QTest::newRow("empty") << "" << "x" << int(TaskEditorController::TitleMissing) << "" << "";
    QTest::newRow("spaces only") << "   \t" << "" << int(TaskEditorController::TitleMissing) << "" << "";
    // Line breaks around the description go as well as spaces, while the space inside the title
    // stays.
    QTest::newRow("trimmed") << "  ورزش صبحگاهی " << "\n کفش \n" << int(TaskEditorController::Saved) << "ورزش صبحگاهی"
                             << "کفش";
}

void TestTaskEditor::saveChecksTheTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(int, result);
    QFETCH(QString, storedTitle);
    QFETCH(QString, storedDescription);
    OfflinePlanner rig(QDateTime(kDay, QTime(9, 0)));
    TaskEditorController editor;
    editor.setPlanner(&rig.build());
    QVERIFY(editor.openNew(kDayKey));
    // The spy records only signals emitted after it is made, so it has to exist before save().
    QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
    QCOMPARE(editor.save(title, description), result);
    // A new task has its id from the moment the page opens, so the store can be asked for it even
    // when the save was refused.
    const auto stored = rig.stored(editor.taskId());
    // A refused save gives exactly one message and leaves no trace in the store or in the
    // planner's state. The early return matters, since there is no stored task to dereference
    // below.
    if (result == TaskEditorController::TitleMissing) {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), VORELA_TT(titleMissing));
        QVERIFY(!stored);
        QVERIFY(rig.planner->state().allTasks().empty());
        return;
    }
    QVERIFY(stored);
    QCOMPARE(stored->title, storedTitle);
    QCOMPARE(stored->description, storedDescription);
    QVERIFY(rig.planner->state().taskById(editor.taskId()));
    // Saving must also list the task as unsent, besides putting it in the store and in the
    // planner's state.
    QVERIFY(rig.repository->unsentIds(QString::fromLatin1(storekeys::dirtyTasks)).contains(editor.taskId()));
}

// The page opened on a task; meanwhile the day was marked done, the stopwatch ran and stopped, and the task
// was pinned elsewhere. Saving the page's changes keeps all of that.
void TestTaskEditor::saveKeepsWhatChangedElsewhere()
{
    OfflinePlanner rig(QDateTime(kDay, QTime(9, 0)));
    addColumns(rig);
    Task task = baseTask();
    task.repeat = TaskRepeat::daily;
    // The page never touches this field; it is set so that the test can see it survive the save.
    task.repeatUntil = QStringLiteral("2025-12-31");
    rig.repository->saveTask(task);
    PlannerController &planner = rig.build();
    TaskEditorController editor;
    editor.setPlanner(&planner);
    QVERIFY(editor.openTask("t1"));
    editor.setChecklistTotal(2);
    // Moving the start to 17:00 also moves the working copy from "morning" to "evening", checked
    // below.
    editor.setTime(true, 17, 0);

    // These calls go past the editor, whose copy was taken at openTask, so that copy knows nothing
    // of them. If save() wrote it back whole, the 600 seconds, the done status and the pin would
    // be lost.
    planner.startTimer("t1", kDay);
    rig.clock.advanceSeconds(600);
    planner.stopTimer("t1", kDay);
    planner.setStatus("t1", kDay, TaskStatus::done);
    planner.togglePin("t1");

    QCOMPARE(editor.save(QStringLiteral("دویدن"), QString()), int(TaskEditorController::Saved));
    const Task stored = *rig.stored("t1");
    QCOMPARE(stored.title, QStringLiteral("دویدن"));
    QCOMPARE(stored.checklistTotal, 2);
    QCOMPARE(stored.startTime, QStringLiteral("17:00"));
    QCOMPARE(stored.categoryId, QStringLiteral("evening"));
    QVERIFY(stored.pinned);
    QCOMPARE(stored.repeatUntil, QStringLiteral("2025-12-31"));
    const DayProgress day = stored.progressOn(kDay);
    QCOMPARE(day.status, TaskStatus::done);
    // Three, although the saved total is now 2: the day was marked done while the stored task
    // still had three ticks, and saving the page leaves the day's progress alone.
    QCOMPARE(day.checks, 3);
    QCOMPARE(day.spentSeconds, 600);
    QVERIFY(!day.isRunning());
}

// The page opened on a task; meanwhile a sync brought another device's version (another title, day, start, column,
// repeat, reminder and description). The page writes only the fields its user changed: the others keep the
// newer value, and a field changed on both sides takes the page's.
void TestTaskEditor::saveWritesOnlyWhatThePageChanged_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected"); // fields of the stored task
    // A JSON fragment without a comma at either end, so the rows can splice it between their own
    // fields.
    const QString theirs = R"("date":"2025-03-27","startTime":"17:30","categoryId":"evening","repeat":"daily",)"
                           R"("reminderType":"notification","description":"از دستگاه دیگر")";
    // Only the title comes from the page. The tick total was changed on neither side and stays 3.
    QTest::newRow("only the title") << QStringList() << "ورزش صبح"
                                    << R"({"title":"ورزش صبح",)" + theirs + R"(,"checklistTotal":3})";
    // The title passed to save() is the one the page opened with, so it counts as unchanged and
    // the newer title stays.
    QTest::newRow("nothing") << QStringList() << "ورزش" << R"({"title":"ورزش سبک",)" + theirs + "}";
    // The comparison with the opened title comes after trimming, so added spaces alone are no
    // edit.
    QTest::newRow("the title padded as opened") << QStringList() << "  ورزش " << R"({"title":"ورزش سبک",)" + theirs + "}";
    QTest::newRow("ticks here, the rest there") << QStringList{"ticks 2"} << "ورزش"
                                                << R"({"checklistTotal":2,)" + theirs + "}";
    QTest::newRow("the reminder on both sides")
        << QStringList{"reminder none"} << "ورزش"
        << R"({"reminderType":"none","date":"2025-03-27","startTime":"17:30","repeat":"daily"})";
    // Only the date is contested: the page's 28th beats the 27th, while the newer start and column
    // stay.
    QTest::newRow("the day on both sides") << QStringList{"date 2025-03-28"} << "ورزش"
                                           << R"({"date":"2025-03-28","startTime":"17:30","categoryId":"evening"})";
}

void TestTaskEditor::saveWritesOnlyWhatThePageChanged()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, title);
    QFETCH(QString, expected);
    OfflinePlanner rig(QDateTime(kDay, QTime(9, 0)));
    addColumns(rig);
    rig.store.saveTask(baseTask(), false); // as the last sync left it
    PlannerController &planner = rig.build();
    TaskEditorController editor;
    editor.setPlanner(&planner);
    QVERIFY(editor.openTask("t1"));
    for (const QString &command : commands)
        run(editor, command);

    // Designated initializers have to follow the order in which the fields are declared, so keep
    // this sequence when adding one.
    Task theirs = baseTask().copyWith({.categoryId = QStringLiteral("evening"), .title = QStringLiteral("ورزش سبک"),
                                       .description = QStringLiteral("از دستگاه دیگر"),
                                       .date = QStringLiteral("2025-03-27"), .repeat = TaskRepeat::daily,
                                       .startTime = QStringLiteral("17:30"),
                                       .reminderType = ReminderType::notification});
    // This has to come after openTask: a page opened on the newer version would have no older copy
    // to compare its fields with.
    QVERIFY(rig.repository->applyFromServer(theirs));

    // Handing back the description the page already holds counts as no edit, so the other device's
    // text is kept.
    QCOMPARE(editor.save(title, editor.description()), int(TaskEditorController::Saved));
    compareFields(*rig.stored("t1"), expected.toUtf8().constData());
}

void TestTaskEditor::saveAfterADeleteElsewhereOffersANewTask()
{
    OfflinePlanner rig(QDateTime(kDay, QTime(9, 0)));
    Task task = baseTask();
    task.pinned = true;
    // The day's values are its status, 3 checks, 40 seconds spent and no running start.
    task = task.withProgress(kDay, DayProgress{TaskStatus::done, 3, 40, std::nullopt});
    rig.repository->saveTask(task);
    PlannerController &planner = rig.build();
    TaskEditorController editor;
    editor.setPlanner(&planner);
    QVERIFY(editor.openTask("t1"));
    editor.setRepeat(QStringLiteral("daily"));

    planner.deleteTask("t1");
    // Taken after the deletion, so the comparison below shows that the refused save altered no
    // field, not merely that the task is still deleted.
    const Task deleted = *rig.stored("t1");
    QCOMPARE(editor.save(QStringLiteral("ورزش عصر"), QString()), int(TaskEditorController::Gone));
    QCOMPARE(*rig.stored("t1"), deleted); // not brought back
    QVERIFY(!planner.state().taskById("t1"));

    // The editor still holds its working copy after Gone, so the user's work can go into a new
    // task. The page's fields are carried over, including the unsaved change to daily, while the
    // id, progress, pin and deletion mark start afresh.
    QVERIFY(editor.saveAsNew(QStringLiteral("ورزش عصر"), QStringLiteral("با دوست")));
    // The deleted task is still in the store but no longer in the planner's state, so the new one
    // stands alone.
    QCOMPARE(planner.state().allTasks().size(), size_t(1));
    const Task fresh = planner.state().allTasks().front();
    QVERIFY(fresh.id != "t1");
    compareFields(fresh, R"({"title":"ورزش عصر","description":"با دوست","repeat":"daily","startTime":"08:00",
        "checklistTotal":3,"reminderOffsetMinutes":15,"notifyBeforeMinutes":30,"progress":{},"pinned":false,
        "deletedAt":null})");

    // Deleting from a page whose task is gone changes nothing.
    TaskEditorController second;
    second.setPlanner(&planner);
    QVERIFY(second.openTask(fresh.id));
    planner.deleteTask(fresh.id);
    const Task gone = *rig.stored(fresh.id);
    QCOMPARE(second.remove(), int(TaskEditorController::Gone));
    QCOMPARE(*rig.stored(fresh.id), gone);
}

void TestTaskEditor::deleteKeepsThePagesChanges()
{
    OfflinePlanner rig(QDateTime(kDay, QTime(9, 0)));
    rig.repository->saveTask(baseTask());
    PlannerController &planner = rig.build();
    TaskEditorController editor;
    editor.setPlanner(&planner);
    QVERIFY(editor.openTask("t1"));
    editor.setChecklistTotal(4);
    // Starting the stopwatch afterwards turns the failed day into one in progress, and that later
    // state is what the deleted task must keep.
    planner.setStatus("t1", kDay, TaskStatus::failed);
    planner.startTimer("t1", kDay);

    // Saved here means the deletion was written. The unsaved tick total of 4 goes in with it, and
    // the task stays in the store marked as deleted.
    QCOMPARE(editor.remove(), int(TaskEditorController::Saved));
    const Task stored = *rig.stored("t1");
    QVERIFY(stored.isDeleted());
    QCOMPARE(stored.checklistTotal, 4);
    QCOMPARE(stored.title, baseTask().title);
    QCOMPARE(stored.progressOn(kDay).status, TaskStatus::inProgress);
    QVERIFY(rig.reminders.hidden.contains("t1")); // its running stopwatch leaves the notification area
    QVERIFY(!planner.state().taskById("t1"));
}

void TestTaskEditor::malformedTimesFromTheService_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QTime>("pickerStart");
    QTest::addColumn<QTime>("pickerEnd");
    QTest::addColumn<QString>("startLabel");
    // Must match the hour and minute of the clock in the test, which stands at 09:41:30; the
    // picker drops the seconds.
    const QTime now(9, 41);
    QTest::newRow("well formed") << "07:30" << "23:59" << QTime(7, 30) << QTime(23, 59) << "۰۷:۳۰";
    // A text that is not two digits, a colon and two digits makes the picker fall back to the
    // current time, while the label still shows the text, with its digits in Persian.
    QTest::newRow("one-digit hour, empty end") << "5:00" << "" << now << now << "۵:۰۰";
    QTest::newRow("out of range") << "24:00" << "12:60" << now << now << "۲۴:۰۰";
    // Persian digits in stored text do not count as digits for the picker, though labels are shown
    // with them.
    QTest::newRow("not digits") << "ab:cd" << "۰۷:۳۰" << now << now << "ab:cd";
    // An empty start gives the prompt to pick a time instead of a blank label. The end shows that
    // trailing seconds are refused too.
    QTest::newRow("empty start") << "" << "08:00:00" << now << now << VORELA_TT(pickTime);
}

void TestTaskEditor::malformedTimesFromTheService()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QTime, pickerStart);
    QFETCH(QTime, pickerEnd);
    QFETCH(QString, startLabel);
    OfflinePlanner rig(QDateTime(kDay, QTime(9, 41, 30)));
    Task task = baseTask();
    // Even an empty text is stored as a value here, which is not the same as having no time at
    // all.
    task.startTime = start;
    task.endTime = end;
    rig.repository->saveTask(task);
    TaskEditorController editor;
    editor.setPlanner(&rig.build());
    editor.setClock(&rig.clock);
    QVERIFY(editor.openTask("t1"));
    QCOMPARE(editor.pickerTime(true), (QVariantMap{{"hour", pickerStart.hour()}, {"minute", pickerStart.minute()}}));
    QCOMPARE(editor.pickerTime(false), (QVariantMap{{"hour", pickerEnd.hour()}, {"minute", pickerEnd.minute()}}));
    QCOMPARE(editor.startLabel(), startLabel);

    // Saved without picking a time, the texts stay as they came.
    QCOMPARE(editor.save(task.title, QString()), int(TaskEditorController::Saved));
    QCOMPARE(rig.stored("t1")->startTime, start);
    QCOMPARE(rig.stored("t1")->endTime, end);
    // Once a time is picked, the text is written in the strict form, with 6 and 5 padded to
    // "06:05".
    editor.setTime(false, 6, 5);
    QCOMPARE(editor.task().endTime, QStringLiteral("06:05"));
}

// The wording depends on the repeat alone, so no planner or store is needed.
void TestTaskEditor::deleteQuestionFollowsTheRepeat()
{
    Task task = baseTask();
    QCOMPARE(taskeditor::deleteQuestion(task), VORELA_TT(deleteOne));
    task.repeat = TaskRepeat::weekly;
    QCOMPARE(taskeditor::deleteQuestion(task), VORELA_TT(deleteRepeating));
}

// Runs on a core application without a GUI. The moc include has to follow because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestTaskEditor)
#include "tst_task_editor.moc"
