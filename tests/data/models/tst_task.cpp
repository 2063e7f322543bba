/*
 * Checks Task together with the DayProgress records it keeps by day. One group of tests covers
 * JSON: a stable written form, defaults for absent keys and FormatError for bad input. Another
 * covers the calendar rules that decide on which days a task occurs, and the rest cover progress
 * lookup, copying with changes and the stopwatch. A fully filled sample task and a minimal JSON
 * map are the shared starting points. Tasks are treated as values, so changes come back as new
 * tasks and the source is expected to stay as it was.
 */
#include "core/json.h"
#include "core/utils/dates.h"
#include "data/models/json_fields.h"
#include "data/models/task.h"
#include "json_support.h"

#include <QtTest>

using vorela::DayProgress;
using vorela::ProgressMap;
using vorela::dateKey;
using vorela::Json;
using vorela::Task;
using vorela::TaskRepeat;
using vorela::TaskStatus;
using vorela::testing::jsonDump;
using vorela::testing::jsonKeys;

namespace {

// Gives each field a value other than its default, so a field forgotten in toJson or fromJson
// shows up as a difference after a round trip. A field added to Task should be filled here too.
Task sampleTask()
{
    Task t;
    t.id = QStringLiteral("t-1");
    t.space = vorela::Space::study;
    t.categoryId = QStringLiteral("c-9");
    t.title = QString::fromUtf16(u"مرور فصل ۳");
    t.description = QStringLiteral("notes");
    t.date = QStringLiteral("2025-03-18");
    t.repeat = TaskRepeat::weekly;
    t.weekdays = {3, 5};
    t.repeatUntil = QStringLiteral("2025-06-30");
    t.startTime = QStringLiteral("08:00");
    t.endTime = QStringLiteral("09:30");
    t.checklistTotal = 3;
    // The later day is stored first, so a map that sorted its keys would be caught by the key
    // order test.
    t.progress.set(QStringLiteral("2025-03-20"), DayProgress{TaskStatus::done, 3, 1800, std::nullopt});
    // This day is running. Its start carries 250 milliseconds and is local time, both of which
    // have to survive being written and read.
    t.progress.set(QStringLiteral("2025-03-18"),
                   DayProgress{TaskStatus::inProgress, 1, 60, QDateTime(QDate(2025, 3, 18), QTime(8, 5, 1, 250))});
    t.reminderType = vorela::ReminderType::alarm;
    t.reminderOffsetMinutes = 10;
    t.notifyBeforeMinutes = 30;
    t.pinned = true;
    t.deletedAt = QDateTime(QDate(2025, 4, 1), QTime(12, 0), Qt::UTC);
    return t;
}

// The three keys a task cannot do without. Tests that expect defaults read this map and compare
// against the result.
const char *const minimal = R"({"id":"t","title":"x","date":"2025-03-01"})";

} // namespace

class TestTask : public QObject
{
    Q_OBJECT
private slots:
    void roundTripAndKeyOrder()
    {
        const Task task = sampleTask();
        const Json written = task.toJson();
        QCOMPARE(jsonKeys(written), QStringList({"id", "space", "categoryId", "title", "description", "date", "repeat",
                                                "weekdays", "repeatUntil", "startTime", "endTime", "checklistTotal",
                                                "progress", "reminderType", "reminderOffsetMinutes",
                                                "notifyBeforeMinutes", "pinned", "deletedAt"}));
        // Days in the order they were stored, not sorted; a running day carries its start.
        QCOMPARE(jsonKeys(written["progress"]), QStringList({"2025-03-20", "2025-03-18"}));
        QCOMPARE(jsonKeys(written["progress"]["2025-03-18"]),
                 QStringList({"status", "checks", "spentSeconds", "timerStartedAt"}));
        QCOMPARE(written["space"], Json("study"));
        QCOMPARE(written["reminderType"], Json("alarm"));
        // The stored name is in_progress, not the enumerator's spelling inProgress.
        QCOMPARE(written["progress"]["2025-03-18"]["status"], Json("in_progress"));
        // Times are written in UTC with milliseconds and a Z, even when they are zero.
        QCOMPARE(written["deletedAt"], Json("2025-04-01T12:00:00.000Z"));

        const Task back = Task::fromJson(written);
        QVERIFY(back == task);
        // Writing the reread task must give the same text again, so repeated loading and saving
        // does not alter stored data.
        QCOMPARE(jsonDump(back.toJson()), jsonDump(written));
        // The written time is UTC, but the timer start is converted back to local time on reading.
        // Equality of two QDateTime values compares instants and would not notice the difference.
        QCOMPARE(back.progress.find(QStringLiteral("2025-03-18"))->timerStartedAt->timeSpec(), Qt::LocalTime);
    }

    void writesEveryKeyWithNulls()
    {
        const Json written = Task::fromJson(Json::parse(minimal)).toJson();
        QCOMPARE(written.size(), std::size_t(18));
        // Unset fields must be present and null. at() throws on a missing key, so leaving one out
        // fails as well.
        for (const char *key : {"categoryId", "repeatUntil", "startTime", "endTime", "deletedAt"})
            QVERIFY2(written.at(key).is_null(), key);
        QCOMPARE(written.dump(),
                 std::string(R"({"id":"t","space":"daily","categoryId":null,"title":"x","description":"","date":"2025-03-01",)"
                             R"("repeat":"none","weekdays":[],"repeatUntil":null,"startTime":null,"endTime":null,)"
                             R"("checklistTotal":1,"progress":{},"reminderType":"none","reminderOffsetMinutes":0,)"
                             R"("notifyBeforeMinutes":0,"pinned":false,"deletedAt":null})"));
    }

    // Maps a reader accepts, and the task they read as, written back.
    void readsWithDefaults_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QByteArray>("changedKeys"); // the written task minus the minimal task's keys
        QTest::newRow("only required keys") << QByteArray(minimal) << QByteArray("{}");
        QTest::newRow("optional keys null")
            << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","space":null,"categoryId":null,"description":null,
                "repeat":null,"weekdays":null,"repeatUntil":null,"startTime":null,"endTime":null,"checklistTotal":null,
                "progress":null,"reminderType":null,"reminderOffsetMinutes":null,"notifyBeforeMinutes":null,
                "pinned":null,"deletedAt":null})")
            << QByteArray("{}");
        // A full date-time is accepted as a date because only its first ten characters count:
        // "2025-03-01T00:00:00.000Z" becomes "2025-03-01".
        QTest::newRow("date-time as date") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01T00:00:00.000Z"})") << QByteArray("{}");
        QTest::newRow("repeatUntil cut")
            << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","repeatUntil":"2025-03-10T23:59:59Z"})")
            << QByteArray(R"({"repeatUntil":"2025-03-10"})");
        QTest::newRow("unknown space") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","space":"work"})") << QByteArray("{}");
        QTest::newRow("capital space") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","space":"Study"})") << QByteArray("{}");
        QTest::newRow("space not a text") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","space":1})") << QByteArray("{}");
        // Fractions are cut towards zero: 2.9 gives 2, -0.5 gives 0 and -2.5 gives -2. 1e2 is a
        // floating-point number in JSON but still reads as 100.
        QTest::newRow("numbers truncated")
            << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","checklistTotal":2.9,"weekdays":[1.7,-0.5,6],
                "reminderOffsetMinutes":-2.5,"notifyBeforeMinutes":1e2})")
            << QByteArray(R"({"checklistTotal":2,"weekdays":[1,0,6],"reminderOffsetMinutes":-2,"notifyBeforeMinutes":100})");
        // id and title must be texts, yet they may be empty or blank; neither is trimmed or
        // refused.
        QTest::newRow("empty and blank texts")
            << QByteArray(R"({"id":"","title":"  ","date":"2025-03-01","description":""})")
            << QByteArray(R"({"id":"","title":"  "})");
        QTest::newRow("date cut to its first ten characters")
            << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01-extra"})") << QByteArray("{}");
        // Keys inside progress are not checked as dates, so "someday" is kept and written back
        // unchanged.
        QTest::newRow("progress under a key that is no date")
            << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","progress":{"someday":{"status":"done","checks":1}}})")
            << QByteArray(R"({"progress":{"someday":{"status":"done","checks":1}}})");
        QTest::newRow("unknown keys ignored") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","colour":"red"})") << QByteArray("{}");
    }
    void readsWithDefaults()
    {
        QFETCH(QByteArray, map);
        QFETCH(QByteArray, changedKeys);
        // The expected result starts as the minimal task fully written out, and each row then
        // lists only what differs from it.
        Json expected = Task::fromJson(Json::parse(minimal)).toJson();
        const Json changes = Json::parse(changedKeys.constData());
        // The full task already has each of these keys, so the assignment replaces a value in
        // place and the key order stays right for the text comparison.
        for (const auto &[key, value] : changes.items())
            expected[key] = value;
        QCOMPARE(jsonDump(Task::fromJson(Json::parse(map.constData())).toJson()), jsonDump(expected));
    }

    // Each map is refused with a FormatError: never another exception, never a task.
    void refusesHostileMaps_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::newRow("list") << QByteArray("[]");
        QTest::newRow("text") << QByteArray(R"("task")");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("no id") << QByteArray(R"({"title":"x","date":"2025-03-01"})");
        QTest::newRow("id a number") << QByteArray(R"({"id":7,"title":"x","date":"2025-03-01"})");
        QTest::newRow("title null") << QByteArray(R"({"id":"t","title":null,"date":"2025-03-01"})");
        QTest::newRow("no date") << QByteArray(R"({"id":"t","title":"x"})");
        // Without zero padding the text has only eight characters, too few for a ten-character
        // date key.
        QTest::newRow("short date") << QByteArray(R"({"id":"t","title":"x","date":"2025-3-1"})");
        // Five emoji make exactly ten UTF-16 units, the length of a date key, so a check of
        // QString's length alone would let them pass.
        QTest::newRow("short date of surrogates") << QByteArray(R"({"id":"t","title":"x","date":"😀😀😀😀😀"})");
        // A date key, once cut to ten characters, is a day that exists.
        QTest::newRow("blank date") << QByteArray(R"({"id":"t","title":"x","date":"          "})");
        // Cut to ten characters this has the shape of a date, but its digits are not ASCII.
        QTest::newRow("date in Persian digits") << QByteArray(R"({"id":"t","title":"x","date":"۱۴۰۳-۱۲-۲۸-extra"})");
        QTest::newRow("date of surrogate pairs") << QByteArray(R"({"id":"t","title":"x","date":"😀😀😀😀😀😀😀😀😀😀😀"})");
        QTest::newRow("no such day") << QByteArray(R"({"id":"t","title":"x","date":"2025-02-30"})");
        // The cut leaves "99999-01-0", which is no date.
        QTest::newRow("five-digit year") << QByteArray(R"({"id":"t","title":"x","date":"99999-01-01"})");
        QTest::newRow("date a number") << QByteArray(R"({"id":"t","title":"x","date":20250301})");
        // An unknown repeat is refused, unlike an unknown space, which reads as daily.
        QTest::newRow("monthly") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","repeat":"monthly"})");
        QTest::newRow("repeat a number") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","repeat":1})");
        QTest::newRow("unknown reminder") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","reminderType":"push"})");
        QTest::newRow("weekdays a text") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","weekdays":"1,2"})");
        QTest::newRow("weekday a text") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","weekdays":["1"]})");
        QTest::newRow("weekdays a map") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","weekdays":{}})");
        QTest::newRow("short repeatUntil") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","repeatUntil":"soon"})");
        QTest::newRow("checklist a text") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","checklistTotal":"3"})");
        QTest::newRow("checklist huge") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","checklistTotal":1e300})");
        // This fits a signed 64-bit integer but not an int, so the range check has to be made
        // against the field's own type.
        QTest::newRow("minutes past int") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","notifyBeforeMinutes":9223372036854775807})");
        // The value is 2^64 - 1, which JSON parsing holds as unsigned. Read as signed it would
        // turn into -1 and look like an ordinary offset.
        QTest::newRow("minutes unsigned") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","reminderOffsetMinutes":18446744073709551615})");
        QTest::newRow("pinned a text") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","pinned":"true"})");
        QTest::newRow("pinned a number") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","pinned":1})");
        QTest::newRow("start a number") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","startTime":730})");
        QTest::newRow("category a number") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","categoryId":12})");
        QTest::newRow("progress a list") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","progress":[]})");
        QTest::newRow("day progress a number") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","progress":{"2025-03-01":5}})");
        QTest::newRow("day checks a text") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","progress":{"2025-03-01":{"checks":"2"}}})");
        QTest::newRow("day timer not a time") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","progress":{"2025-03-01":{"timerStartedAt":"now"}}})");
        // 1e19 is just past the signed 64-bit limit of about 9.22e18. The error has to travel from
        // the day record out through the task.
        QTest::newRow("day spent huge") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","progress":{"2025-03-01":{"spentSeconds":1e19}}})");
        QTest::newRow("deletedAt not a time") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","deletedAt":"yesterday"})");
        QTest::newRow("deletedAt a number") << QByteArray(R"({"id":"t","title":"x","date":"2025-03-01","deletedAt":0})");
    }
    void refusesHostileMaps()
    {
        QFETCH(QByteArray, map);
        // Parsing happens outside the exception check, so a row with broken JSON fails as such and
        // is not mistaken for a refusal.
        const Json value = Json::parse(map.constData());
        QVERIFY_THROWS_EXCEPTION(vorela::FormatError, Task::fromJson(value));
        // tryRead has to report the same refusal as an empty result instead of an exception.
        QVERIFY(!vorela::tryRead<Task>(value));
    }

    void occursOn_data()
    {
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QList<int>>("weekdays");
        QTest::addColumn<QString>("until");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("occurs");
        const QList<int> none;
        QTest::newRow("once: its day") << "none" << "2025-03-18" << none << "" << QDate(2025, 3, 18) << true;
        QTest::newRow("once: next day") << "none" << "2025-03-18" << none << "" << QDate(2025, 3, 19) << false;
        QTest::newRow("once: day before") << "none" << "2025-03-18" << none << "" << QDate(2025, 3, 17) << false;
        QTest::newRow("daily: before start") << "daily" << "2025-01-31" << none << "" << QDate(2025, 1, 30) << false;
        QTest::newRow("daily: start") << "daily" << "2025-01-31" << none << "" << QDate(2025, 1, 31) << true;
        QTest::newRow("daily: over month end") << "daily" << "2025-01-31" << none << "" << QDate(2025, 2, 1) << true;
        QTest::newRow("daily: over year end") << "daily" << "2024-12-31" << none << "" << QDate(2025, 1, 1) << true;
        QTest::newRow("daily: leap day") << "daily" << "2024-02-28" << none << "" << QDate(2024, 2, 29) << true;
        // repeatUntil is itself the last day on which the task occurs: with 2025-03-10, the 10th
        // counts and the 11th does not.
        QTest::newRow("daily: last day included") << "daily" << "2025-03-01" << none << "2025-03-10" << QDate(2025, 3, 10) << true;
        QTest::newRow("daily: after last day") << "daily" << "2025-03-01" << none << "2025-03-10" << QDate(2025, 3, 11) << false;
        // This day has only 23 hours in Berlin, and the next row's day has no midnight in Tehran.
        // Counting in whole dates avoids both traps, though they can only show when the test runs
        // in those zones.
        QTest::newRow("daily: berlin spring change") << "daily" << "2025-03-29" << none << "" << QDate(2025, 3, 30) << true;
        QTest::newRow("daily: tehran day without midnight") << "daily" << "2021-03-21" << none << "" << QDate(2021, 3, 22) << true;
        // With no weekdays listed, a weekly task repeats on the weekday of its start: 2025-03-18
        // is a Tuesday, and so is the 25th.
        QTest::newRow("weekly: same weekday as start") << "weekly" << "2025-03-18" << none << "" << QDate(2025, 3, 25) << true;
        QTest::newRow("weekly: over month end") << "weekly" << "2025-03-18" << none << "" << QDate(2025, 4, 1) << true;
        QTest::newRow("weekly: other weekday") << "weekly" << "2025-03-18" << none << "" << QDate(2025, 3, 19) << false;
        QTest::newRow("weekly: weekday before start") << "weekly" << "2025-03-18" << none << "" << QDate(2025, 3, 11) << false;
        // 2025-04-01 is a Tuesday and would match the start's weekday, but it falls one day after
        // the limit.
        QTest::newRow("weekly: after last day") << "weekly" << "2025-03-18" << none << "2025-03-31" << QDate(2025, 4, 1) << false;
        // Weekdays are numbered from Saturday as 0 to Friday as 6. 2025-02-28 is a Friday, so 6
        // matches, and the next day is a Saturday, matching 0.
        QTest::newRow("weekly: friday listed") << "weekly" << "2025-02-27" << QList<int>{0, 6} << "" << QDate(2025, 2, 28) << true;
        QTest::newRow("weekly: saturday listed") << "weekly" << "2025-02-27" << QList<int>{0, 6} << "" << QDate(2025, 3, 1) << true;
        QTest::newRow("weekly: sunday not listed") << "weekly" << "2025-02-27" << QList<int>{0, 6} << "" << QDate(2025, 3, 2) << false;
        // The start date gets no exception. 2025-02-27 is a Thursday, number 5, which is not in
        // the list, so the task does not occur on it.
        QTest::newRow("weekly: start day not listed") << "weekly" << "2025-02-27" << QList<int>{0, 6} << "" << QDate(2025, 2, 27) << false;
        QTest::newRow("weekly: leap day thursday") << "weekly" << "2024-02-01" << QList<int>{5} << "" << QDate(2024, 2, 29) << true;
        QTest::newRow("weekly: week after leap day") << "weekly" << "2024-02-29" << none << "" << QDate(2024, 3, 7) << true;
        // A start that is not a real day gives no weekday to repeat on, so the task does not
        // occur.
        QTest::newRow("weekly: start is no real day") << "weekly" << "2025-02-30" << none << "" << QDate(2025, 3, 4) << false;
        QTest::newRow("invalid day") << "daily" << "2025-03-01" << none << "" << QDate() << false;
    }
    void occursOn()
    {
        QFETCH(QString, repeat);
        QFETCH(QString, date);
        QFETCH(QList<int>, weekdays);
        QFETCH(QString, until);
        QFETCH(QDate, day);
        QFETCH(bool, occurs);
        Task task;
        // The task is filled field by field and not through fromJson, which would refuse the row
        // whose start is 2025-02-30.
        task.id = task.title = QStringLiteral("t");
        task.date = date;
        // parseTaskRepeat's result is dereferenced unchecked, so the table may use only repeat
        // names it knows.
        task.repeat = *vorela::parseTaskRepeat(repeat);
        task.weekdays = weekdays;
        if (!until.isEmpty())
            task.repeatUntil = until;
        QCOMPARE(task.occursOn(day), occurs);
    }

    void progressByDay()
    {
        const Task task = sampleTask();
        QCOMPARE(task.progressOn(QDate(2025, 3, 20)).status, TaskStatus::done);
        // A day with nothing stored gives a default record, so callers need not ask first whether
        // one exists.
        QVERIFY(task.progressOn(QDate(2025, 3, 19)) == DayProgress{});

        const DayProgress failed{TaskStatus::failed, 0, 0, std::nullopt};
        const Task replaced = task.withProgress(QDate(2025, 3, 20), failed);
        const Task added = replaced.withProgress(QDate(2025, 3, 1), failed);
        // Replacing the 20th keeps its place at the front, and the new day goes to the end
        // although it is the earliest date.
        QCOMPARE(jsonKeys(added.toJson()["progress"]), QStringList({"2025-03-20", "2025-03-18", "2025-03-01"}));
        QVERIFY(added.progressOn(QDate(2025, 3, 20)) == failed);
        QCOMPARE(task.progressOn(QDate(2025, 3, 20)).status, TaskStatus::done); // the original is untouched
    }

    void longProgressMapsKeepEveryDay()
    {
        // Across the length from which the map keeps an index: every day found, replaced in place, in order.
        ProgressMap map;
        const QDate first(2025, 1, 1);
        // Forty days in a row run from 2025-01-01 to 2025-02-09, which is why 2025-03-01 can serve
        // below as a day that is not stored.
        for (int i = 0; i < 40; ++i)
            map.set(dateKey(first.addDays(i)), DayProgress{TaskStatus::inProgress, i, 0, std::nullopt});
        // Overwrites every third day once all are stored. The size must stay 40, since setting a
        // known key must not append a second entry.
        for (int i = 0; i < 40; i += 3)
            map.set(dateKey(first.addDays(i)), DayProgress{TaskStatus::done, i, 60, std::nullopt});
        QCOMPARE(map.size(), 40);
        for (int i = 0; i < 40; ++i) {
            const DayProgress *day = map.find(dateKey(first.addDays(i)));
            // find returns a null pointer for an unknown day. QVERIFY2 leaves the slot then,
            // before the pointer is used, and names the failing index.
            QVERIFY2(day, qPrintable(QString::number(i)));
            QCOMPARE(day->checks, i);
            QCOMPARE(day->status, i % 3 == 0 ? TaskStatus::done : TaskStatus::inProgress);
        }
        QVERIFY(!map.find(QStringLiteral("2025-03-01")));
        int i = 0;
        for (const auto &[key, progress] : map)
            QCOMPARE(key, dateKey(first.addDays(i++)));
        ProgressMap copy = map; // a copy keeps its own index
        copy.set(QStringLiteral("2026-01-01"), DayProgress{});
        QVERIFY(copy.find(QStringLiteral("2026-01-01")));
        QVERIFY(!map.find(QStringLiteral("2026-01-01")));
        QVERIFY(map.find(dateKey(first.addDays(39))));
    }

    void copyWith()
    {
        const Task task = sampleTask();
        // In a change, an unset categoryId means keep the old one, so removing it needs a flag of
        // its own. The flag wins even when a new category is given with it.
        const Task cleared = task.copyWith({.categoryId = QStringLiteral("other"), .clearCategory = true});
        QVERIFY(!cleared.categoryId);
        const Task moved = task.copyWith({.categoryId = QStringLiteral("other"), .title = QStringLiteral("new"), .pinned = false});
        QCOMPARE(*moved.categoryId, QStringLiteral("other"));
        QCOMPARE(moved.title, QStringLiteral("new"));
        QCOMPARE(moved.pinned, false);
        QCOMPARE(moved.id, task.id);
        QCOMPARE(moved.repeatUntil, task.repeatUntil);
        // Undoing the three changes must restore the whole task, which shows that copyWith touched
        // nothing else.
        QVERIFY(moved.copyWith({.title = task.title, .pinned = true}).copyWith({.categoryId = task.categoryId}) == task);
        QVERIFY(task.copyWith({}) == task);
    }

    void dayProgressJson()
    {
        const DayProgress stopped{TaskStatus::done, 2, 0, std::nullopt};
        // Zero seconds and an unset timer are left out of a day record, unlike the nulls that a
        // task writes for its own unset fields.
        QCOMPARE(stopped.toJson().dump(), std::string(R"({"status":"done","checks":2})"));
        QVERIFY(DayProgress::fromJson(stopped.toJson()) == stopped);
        // The enumerator's spelling is not a stored name, so it reads as none without an error.
        QCOMPARE(DayProgress::fromJson(Json::parse(R"({"status":"inProgress"})")).status, TaskStatus::none);
        QCOMPARE(DayProgress::fromJson(Json::parse(R"({"status":"in_progress","checks":1.9,"spentSeconds":59.9})")),
                 (DayProgress{TaskStatus::inProgress, 1, 59, std::nullopt}));
        QVERIFY(DayProgress::fromJson(Json::object()) == DayProgress{});
        const DayProgress running = DayProgress::fromJson(Json::parse(R"({"timerStartedAt":"2025-03-18T04:35:01.250Z"})"));
        QCOMPARE(running.timerStartedAt->timeSpec(), Qt::LocalTime);
        // 04:35:01.250 UTC must remain the same instant after conversion to local time,
        // milliseconds included.
        QCOMPARE(*running.timerStartedAt, QDateTime(QDate(2025, 3, 18), QTime(4, 35, 1, 250), Qt::UTC));
    }

    void elapsedAndStopwatch()
    {
        const QDateTime now(QDate(2025, 3, 18), QTime(9, 0));
        const vorela::ManualClock clock(now);
        const DayProgress running{TaskStatus::inProgress, 0, 90, now.addSecs(-30)};
        // The 90 seconds already saved plus the 30 since the timer started make 120 seconds. The
        // clock overload is used here, and the fixed time is passed directly below.
        QCOMPARE(running.elapsed(clock), std::chrono::milliseconds(120'000));
        const DayProgress future = running.copyWith({.timerStartedAt = now.addSecs(45)});
        // A start 45 seconds in the future adds nothing and takes nothing away: the result is the
        // saved 90 seconds, not 45.
        QCOMPARE(future.elapsed(now), std::chrono::milliseconds(90'000));
        // stopTimer wins over a timerStartedAt given in the same change, so the copy is stopped
        // and its elapsed time is just the saved 120 seconds.
        const DayProgress stopped = running.copyWith({.spentSeconds = 120, .timerStartedAt = now, .stopTimer = true});
        QVERIFY(!stopped.isRunning());
        QCOMPARE(stopped.elapsed(now), std::chrono::milliseconds(120'000));
    }
};

// Generates a main with a QCoreApplication, so the test needs no display. The moc include that
// follows is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTask)
#include "tst_task.moc"
