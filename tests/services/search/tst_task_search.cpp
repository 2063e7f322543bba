// Finding tasks by their words: the matching form of texts, which tasks match, their next and last days
// within the windows, the order of the results, and the texts of a result's days.

#include "core/utils/dates.h"
#include "services/search/search_texts.h"
#include "services/search/task_search.h"
#include "state/task/task_texts.h"

#include "planner_records.h"
#include "scoped_zone.h"

#include <QtTest>

using namespace vorela;
using namespace vorela::testing;

namespace {

// Fixed, so that the offsets in the tables hold whenever the test runs; the weekly rows also
// depend on its weekday.
const QDate kToday(2025, 10, 15); // a Wednesday

// Puts the word "کار" and the id into the task's text, so that one query finds the tasks built
// here and a query such as "t1" picks some by id. Tests that set another title give up that match.
Task on(const QString &id, QDate day, TaskRepeat repeat = TaskRepeat::none, QList<int> weekdays = {})
{
    Task task = makeTask(id, QStringLiteral("کار ") + id);
    task.date = dateKey(day);
    task.repeat = repeat;
    task.weekdays = std::move(weekdays);
    return task;
}

// One check, no time spent and no running stopwatch; the searches below look at the status alone.
DayProgress done() { return DayProgress{TaskStatus::done, 1, 0, std::nullopt}; }

} // namespace

// Needed for the next and last columns of the occurrences table, which keep "no such day" apart
// from offset 0, today.
Q_DECLARE_METATYPE(std::optional<int>)

class TestTaskSearch : public QObject
{
    Q_OBJECT
private slots:
    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Both digit sets become ASCII digits, and the space between them goes too, so the two
        // groups run together as 123456.
        QTest::newRow("Persian and Arabic-Indic digits") << QStringLiteral("۱۲۳ ٤٥٦") << QStringLiteral("123456");
        QTest::newRow("lower case") << QStringLiteral("Math HW") << QStringLiteral("mathhw");
        // Two different letters, U+064A and U+0649, both end as the Persian yeh U+06CC, so a word
        // is found whichever keyboard typed it.
        QTest::newRow("Arabic yeh and alef maksura") << QStringLiteral("علي موسى") << QStringLiteral("علیموسی");
        QTest::newRow("Arabic kaf") << QStringLiteral("كتاب") << QStringLiteral("کتاب");
        QTest::newRow("teh marbuta") << QStringLiteral("مدرسة") << QStringLiteral("مدرسه");
        QTest::newRow("hamza and madda on alef") << QStringLiteral("أإآب") << QStringLiteral("اااب");
        QTest::newRow("joiners, marks and tatweel")
            << QStringLiteral("می\u200cخوانم\u200f\u200e کـــتاب") << QStringLiteral("میخوانمکتاب");
        QTest::newRow("white space of every kind") << QStringLiteral(" a\tb\nc\u00a0d ") << QStringLiteral("abcd");
        // A text made of ignored characters alone becomes empty. An empty text is contained in any
        // other, so the search has to treat such a query apart; the last two rows of matching_data
        // check that.
        QTest::newRow("nothing left") << QStringLiteral("\u200c \u200c") << QString();
    }
    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(normalizeForSearch(text), expected);
    }

    void matching_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        QTest::newRow("yeh forms") << QStringLiteral("درس ديني") << QString() << QStringLiteral("دینی") << true;
        QTest::newRow("kaf forms") << QStringLiteral("کتاب") << QString() << QStringLiteral("كتا") << true;
        QTest::newRow("Latin digits for Persian") << QStringLiteral("فصل ۱۲") << QString() << QStringLiteral("12") << true;
        QTest::newRow("Persian digits for Latin") << QStringLiteral("Unit 7") << QString() << QStringLiteral("۷") << true;
        // Neither the joiner in the title nor the space in the query survives normalizing, so the
        // two are the same text by the time they are compared.
        QTest::newRow("space for a joiner") << QStringLiteral("می\u200cخوانم") << QString() << QStringLiteral("می خوانم")
                                            << true;
        QTest::newRow("in the description") << QStringLiteral("ورزش") << QStringLiteral("دویدن در پارک")
                                            << QStringLiteral("پارک") << true;
        // Title and description are compared as one text with nothing between them, so a query may
        // begin in one and end in the other.
        QTest::newRow("across title and description")
            << QStringLiteral("ورزش") << QStringLiteral("صبح") << QStringLiteral("ورزشصبح") << true;
        QTest::newRow("other words") << QStringLiteral("ورزش") << QString() << QStringLiteral("کتاب") << false;
        // The title does contain this joiner, yet the query is empty once normalized and finds
        // nothing.
        QTest::newRow("a joiner alone") << QStringLiteral("می\u200cخوانم") << QString() << QStringLiteral("\u200c")
                                        << false;
        QTest::newRow("spaces alone") << QStringLiteral("ورزش") << QString() << QStringLiteral("   ") << false;
    }
    void matching()
    {
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, query);
        QFETCH(bool, matches);
        Task task = on(QStringLiteral("a"), kToday);
        task.title = title;
        task.description = description;
        const std::vector<Task> tasks{task};
        // The same case goes through the plain search and through the prepared index, so neither
        // can drift from the expected answer unnoticed.
        QCOMPARE(searchTasks(tasks, query, kToday).size(), size_t(matches ? 1 : 0));
        QCOMPARE(TaskSearchIndex(tasks).search(query, kToday).size(), size_t(matches ? 1 : 0));
    }

    void deletedTasksNeverMatch()
    {
        // This task would match "کار" if it were not deleted, so an empty result can come from
        // deletedAt alone.
        Task task = on(QStringLiteral("a"), kToday);
        task.deletedAt = QDateTime(kToday, QTime(8, 0));
        const std::vector<Task> tasks{task};
        QVERIFY(searchTasks(tasks, QStringLiteral("کار"), kToday).empty());
        QVERIFY(TaskSearchIndex(tasks).search(QStringLiteral("کار"), kToday).empty());
    }

    void occurrences_data()
    {
        QTest::addColumn<Task>("task");
        QTest::addColumn<std::optional<int>>("next"); // days from today
        QTest::addColumn<std::optional<int>>("last");
        QTest::addColumn<int>("pastCount");
        QTest::addColumn<int>("doneCount");
        // The row operator checks the exact type of each cell, so an empty one must be a
        // std::optional<int>; a bare std::nullopt would not fit the column.
        const std::optional<int> none;

        // Today counts as the next day, never as a past one: offset 0 with a past count of 0.
        QTest::newRow("only today") << on("a", kToday) << std::optional(0) << none << 0 << 0;
        QTest::newRow("once, 90 days on") << on("a", kToday.addDays(90)) << std::optional(90) << none << 0 << 0;
        // Beyond the look-ahead window the task has no next day, but it is still a result, as the
        // size check in occurrences shows.
        QTest::newRow("once, 100 days on") << on("a", kToday.addDays(100)) << none << none << 0 << 0;
        // Day -120 is the last one the look-back includes; the row below, one day earlier, is
        // already outside.
        QTest::newRow("once, 120 days ago") << on("a", kToday.addDays(-120)) << none << std::optional(-120) << 1 << 0;
        QTest::newRow("once, 121 days ago") << on("a", kToday.addDays(-121)) << none << none << 0 << 0;

        Task daily = on("d", kToday.addDays(-10), TaskRepeat::daily);
        // withProgress hands back the changed task, so the result is assigned each time. These
        // four are the done days that count; the two added after them must leave the count at 4.
        for (int k : {1, 3, 5, 7})
            daily = daily.withProgress(kToday.addDays(-k), done());
        daily = daily.withProgress(kToday, done());             // today is not a past day
        daily = daily.withProgress(kToday.addDays(-30), done()); // before the task began
        QTest::newRow("daily since 10 days, 4 done") << daily << std::optional(0) << std::optional(-1) << 10 << 4;

        Task ended = on("e", kToday.addDays(-200), TaskRepeat::daily);
        ended.repeatUntil = dateKey(kToday.addDays(-3));
        // The task began 200 days ago but the look-back stops at -120, so the past days run from
        // -120 to -3, which is 118.
        QTest::newRow("daily, ended 3 days ago") << ended << none << std::optional(-3) << 118 << 0;

        // Wednesday today: Saturday (0) comes in 3 days, and was 4 days ago.
        QTest::newRow("weekly on Saturday")
            << on("w", kToday.addDays(-30), TaskRepeat::weekly, {0}) << std::optional(3) << std::optional(-4) << 4 << 0;
        // With no weekdays listed it repeats on the weekday of its date: days -14 and -7 are past,
        // and today is next.
        QTest::newRow("weekly on its own weekday")
            << on("w", kToday.addDays(-14), TaskRepeat::weekly) << std::optional(0) << std::optional(-7) << 2 << 0;
        // Month 13 gives no date and so no weekday to repeat on; the task matches by its text but
        // has no days.
        QTest::newRow("weekly from a day that is no date")
            << [] { Task t = on("w", kToday, TaskRepeat::weekly); t.date = QStringLiteral("2025-13-01"); return t; }()
            << none << none << 0 << 0;
        QTest::newRow("daily, ended before it began")
            << [] { Task t = on("e", kToday.addDays(-5), TaskRepeat::daily); t.repeatUntil = dateKey(kToday.addDays(-9)); return t; }()
            << none << none << 0 << 0;
        // A list without a usable weekday does not fall back to the weekday of the date, as an
        // empty list does.
        QTest::newRow("weekly, its listed weekdays out of range only")
            << on("w", kToday.addDays(-30), TaskRepeat::weekly, {7, -1}) << none << none << 0 << 0;
    }
    void occurrences()
    {
        QFETCH(Task, task);
        QFETCH(std::optional<int>, next);
        QFETCH(std::optional<int>, last);
        QFETCH(int, pastCount);
        QFETCH(int, doneCount);
        const std::vector<Task> tasks{task};
        // The prepared index counts from day numbers, the plain search from the stored texts: both agree.
        for (const auto &results : {searchTasks(tasks, QStringLiteral("کار"), kToday),
                                    TaskSearchIndex(tasks).search(QStringLiteral("کار"), kToday)}) {
            // One match is expected even where both days are missing: the windows decide what a
            // result says, not whether there is one.
            QCOMPARE(results.size(), size_t(1));
            const TaskSearchResult &r = results.front();
            // Turns a day into its distance from today and leaves a missing day missing, so it
            // cannot pass for offset 0.
            const auto offset = [](const std::optional<QDate> &day) {
                return day ? std::optional<int>(int(kToday.daysTo(*day))) : std::nullopt;
            };
            QCOMPARE(offset(r.next), next);
            QCOMPARE(offset(r.last), last);
            QCOMPARE(r.pastCount, pastCount);
            QCOMPARE(r.doneCount, doneCount);
        }
    }

    // The window's own reading of days agrees with Task::occursOn and Task::progressOn on every day it looks at.
    void windowAgreesWithTheTask_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::newRow("autumn") << kToday;
        // The look-back passes over 29 February 2024, which a wrong day count would show as a
        // shift by one.
        QTest::newRow("after a leap day") << QDate(2024, 3, 1);
        QTest::newRow("new year") << QDate(2021, 1, 2);
    }
    void windowAgreesWithTheTask()
    {
        QFETCH(QDate, today);
        std::vector<Task> tasks;
        // Offsets of the start from today: before the look-back window, inside it, around today
        // and far ahead. The kinds of repeat below are built for each of them.
        for (int start : {-200, -60, -1, 0, 1, 45, 95}) {
            tasks.push_back(on(QStringLiteral("n%1").arg(start), today.addDays(start)));
            tasks.push_back(on(QStringLiteral("d%1").arg(start), today.addDays(start), TaskRepeat::daily));
            // 9 is no weekday and sits among valid ones: it must be skipped without spoiling 1 and
            // 5.
            tasks.push_back(on(QStringLiteral("w%1").arg(start), today.addDays(start), TaskRepeat::weekly, {1, 5, 9}));
            tasks.push_back(on(QStringLiteral("v%1").arg(start), today.addDays(start), TaskRepeat::weekly));
            Task until = on(QStringLiteral("u%1").arg(start), today.addDays(start), TaskRepeat::daily);
            // From start -200 this ends at -180, before the look-back begins; from -1 it ends at
            // 19, so the end falls among the days ahead.
            until.repeatUntil = dateKey(today.addDays(start + 20));
            tasks.push_back(until);
            Task weeklyUntil = on(QStringLiteral("x%1").arg(start), today.addDays(start), TaskRepeat::weekly, {0, 3});
            weeklyUntil.repeatUntil = dateKey(today.addDays(start + 40));
            tasks.push_back(weeklyUntil);
            // Stored texts that are not day keys are compared as texts, as the task itself does.
            Task oddEnd = until;
            // The copy needs an id of its own, because the prepared results are looked up by id
            // further down.
            oddEnd.id = QStringLiteral("o%1").arg(start);
            // With the time added the text sorts after the plain key of its day, so the last day
            // itself is still included.
            oddEnd.repeatUntil = dateKey(today.addDays(start + 20)) + QStringLiteral("T12:00");
            tasks.push_back(oddEnd);
            Task oddStart = on(QStringLiteral("s%1").arg(start), today.addDays(start), TaskRepeat::daily);
            // Here the same sorting works the other way: the key of the start day sorts before
            // this text, so the first occurrence is the day after.
            oddStart.date += QStringLiteral("T08:00");
            tasks.push_back(oddStart);
        }
        // Done days everywhere: past and future, on days the task skips, under keys that name no window day.
        for (Task &task : tasks) {
            // Every third day from -130 to 8. That starts outside the look-back of 120 days and
            // reaches past today, where a done day must not be counted.
            for (int k = -130; k <= 10; k += 3)
                task = task.withProgress(today.addDays(k), done());
            // Set by raw key, since withProgress takes a QDate. Each resembles a day key, and a
            // lenient reader could take some of them for a day in the window and count it.
            for (const char *key : {"2025-10-5", "2025-02-30", "2025-10-14T00:00", "۲۰۲۵-۱۰-۱۴"})
                task.progress.set(QString::fromUtf8(key), done());
        }
        const auto plain = searchTasks(tasks, QStringLiteral("کار"), today);
        // The index is a temporary that is gone after this statement, while the results are read
        // to the end of the method, so a result must keep its task alive by itself.
        const auto prepared = TaskSearchIndex(tasks).search(QStringLiteral("کار"), today);
        QCOMPARE(prepared.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i)
            QCOMPARE(prepared[i].task.id, plain[i].task.id); // the same order, ties in list order
        // Recounts each result the slow way, asking the task about one day at a time. The plain
        // results are checked against this first, and the prepared ones then against the plain.
        for (const TaskSearchResult &r : plain) {
            std::optional<QDate> next, last;
            int past = 0;
            int doneDays = 0;
            // Starts at 0, because today may be the next day, and stops at the first hit; the loop
            // over the past starts at 1 and has to run to its end for the counts.
            for (int j = 0; j <= kSearchLookAheadDays && !next; ++j) {
                if (r.task.occursOn(today.addDays(j)))
                    next = today.addDays(j);
            }
            for (int k = 1; k <= kSearchLookBackDays; ++k) {
                if (r.task.occursOn(today.addDays(-k))) {
                    ++past;
                    doneDays += r.task.progressOn(today.addDays(-k)).status == TaskStatus::done;
                    // The loop walks away from today, so the first hit is the most recent past day
                    // and later ones must not replace it.
                    if (!last)
                        last = today.addDays(-k);
                }
            }
            QCOMPARE(r.next, next);
            QCOMPARE(r.last, last);
            QCOMPARE(r.pastCount, past);
            QCOMPARE(r.doneCount, doneDays);
        }
        for (const TaskSearchResult &r : prepared) {
            const auto same = std::find_if(plain.begin(), plain.end(),
                                           [&](const TaskSearchResult &p) { return p.task.id == r.task.id; });
            // Has to come before same is dereferenced; a failed QVERIFY leaves the method.
            QVERIFY(same != plain.end());
            QCOMPARE(r.next, same->next);
            QCOMPARE(r.last, same->last);
            QCOMPARE(r.pastCount, same->pastCount);
            QCOMPARE(r.doneCount, same->doneCount);
        }
    }

    void resultsAreSorted()
    {
        Task weekLater = on(QStringLiteral("week"), kToday.addDays(7));
        Task tomorrowEight = on(QStringLiteral("t8"), kToday.addDays(1));
        tomorrowEight.startTime = QStringLiteral("08:00");
        Task tomorrowUntimed = on(QStringLiteral("tu"), kToday.addDays(1));
        Task tomorrowSeven = on(QStringLiteral("t7"), kToday.addDays(1));
        tomorrowSeven.startTime = QStringLiteral("07:30");
        Task pastRecent = on(QStringLiteral("p1"), kToday.addDays(-2));
        Task pastOld = on(QStringLiteral("p2"), kToday.addDays(-50));
        // 300 days ahead lies outside the window, so this task has neither a next nor a last day
        // and goes to the very end.
        Task never = on(QStringLiteral("far"), kToday.addDays(300));
        const std::vector<Task> tasks{never, pastOld, weekLater, tomorrowUntimed, pastRecent, tomorrowEight, tomorrowSeven};
        QStringList order;
        for (const TaskSearchResult &r : TaskSearchIndex(tasks).search(QStringLiteral("کار"), kToday))
            order << r.task.id;
        // Upcoming days come first, nearest first, and within a day by start time with untimed
        // tasks last: 07:30, 08:00, none. Then come past tasks, the most recent first (-2 before
        // -50), then the one without days.
        QCOMPARE(order, (QStringList{"t7", "t8", "tu", "week", "p1", "p2", "far"}));
    }

    // A day is a calendar day: across a clock change tomorrow is still "فردا", and the next day is found.
    void dayNamesAcrossClockChanges_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("today");
        // Clocks go forward in the night to 30 March 2025, so tomorrow has 23 hours; a distance
        // counted in whole 24-hour steps would come out as 0 days.
        QTest::newRow("Berlin, spring") << QByteArray("Europe/Berlin") << QDate(2025, 3, 29);
        QTest::newRow("Berlin, autumn") << QByteArray("Europe/Berlin") << QDate(2025, 10, 25);
        // Tomorrow begins at 01:00 here, so code that builds a day from its local midnight would
        // ask for a time that does not exist.
        QTest::newRow("Tehran, midnight skipped") << QByteArray("Asia/Tehran") << QDate(2021, 3, 21);
        QTest::newRow("Tehran, midnight twice") << QByteArray("Asia/Tehran") << QDate(2021, 9, 21);
    }
    void dayNamesAcrossClockChanges()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, today);
        // A named object rather than a temporary, so that it lives until the end of the method and
        // covers all the calls below.
        const ScopedTimeZone pinned(zone);
        const QString tomorrowName = iranWeekdayName(iranWeekday(today.addDays(1))) + QLatin1Char(' ')
                                     + jalaliDayMonth(today.addDays(1));
        QCOMPARE(searchDayName(today.addDays(1), today), search_texts::tomorrow + " (" + tomorrowName + ")");
        QVERIFY(searchDayName(today, today).startsWith(search_texts::today));
        QVERIFY(searchDayName(today.addDays(-1), today).startsWith(search_texts::yesterday));
        // Two days away there is no relative word, and so no brackets around the date either.
        QVERIFY(!searchDayName(today.addDays(2), today).contains(QLatin1Char('(')));

        const std::vector<Task> tasks{on(QStringLiteral("a"), today.addDays(1)), on(QStringLiteral("b"), today.addDays(-1))};
        const auto results = searchTasks(tasks, QStringLiteral("کار"), today);
        QCOMPARE(results.size(), size_t(2));
        // The upcoming task sorts before the past one, which is why index 0 is checked for next
        // and index 1 for last.
        QCOMPARE(results[0].next, today.addDays(1));
        QCOMPARE(results[1].last, today.addDays(-1));
    }

    // The index makes most texts' compared form a character at a time and falls back to the whole-text form
    // for the rest: both must find what the plain search finds.
    void preparedTextsFindWhatThePlainSearchFinds_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::newRow("Persian with Latin and digits")
            << QStringLiteral("درس ۱۲ Math كتاب") << QStringLiteral("فصلِ‌دوم، تمرین ٣");
        // In lower case this capital becomes two characters, i and a combining dot, so a form made
        // one character for one would differ from the whole-text form.
        QTest::newRow("dotted capital I") << QStringLiteral("İstanbul سفر") << QString();
        QTest::newRow("Greek capitals") << QStringLiteral("ΣΟΦΙΑ") << QStringLiteral("مرور");
        QTest::newRow("no-break and wide spaces") << QStringLiteral("ورزش صبح") << QStringLiteral("پارک　شهر");
        QTest::newRow("accented and full-width Latin") << QStringLiteral("ÉCOLE Ｂ") << QStringLiteral("Ünite");
        // Both characters take two UTF-16 units each, and the queries below cut them in half, so a
        // lone surrogate must also get the same answer from both searches.
        QTest::newRow("outside the basic plane") << QStringLiteral("کتاب 📚") << QStringLiteral("𝐀B");
        QTest::newRow("ASCII controls") << QStringLiteral("a\tb\u000bc\rD") << QStringLiteral("\u001fE");
    }
    void preparedTextsFindWhatThePlainSearchFinds()
    {
        QFETCH(QString, title);
        QFETCH(QString, description);
        Task task = on(QStringLiteral("a"), kToday);
        task.title = title;
        task.description = description;
        // The second task does not hold the first one's whole text, but it can share single
        // letters with it, so short queries may also compare the order of two results.
        const std::vector<Task> tasks{task, on(QStringLiteral("b"), kToday)};
        const TaskSearchIndex index(tasks);
        // The whole text, each of its characters and each pair in a row, as typed.
        const QString whole = title + QLatin1Char(' ') + description;
        // Besides the text as typed, its normalized form and its upper case, which must reduce to
        // a matching form in the same way in both searches.
        QStringList queries{whole, normalizeForSearch(whole), whole.toUpper()};
        for (qsizetype i = 0; i < whole.size(); ++i) {
            // At the last position mid returns the one character that is left. A query of a single
            // space normalizes to nothing and must find nothing in either search.
            queries << whole.mid(i, 1) << whole.mid(i, 2);
        }
        for (const QString &query : queries) {
            const auto plain = searchTasks(tasks, query, kToday);
            const auto prepared = index.search(query, kToday);
            QCOMPARE(prepared.size(), plain.size());
            for (size_t k = 0; k < plain.size(); ++k)
                QCOMPARE(prepared[k].task.id, plain[k].task.id);
        }
        // Guards against agreement by failure: two searches that both find nothing would pass the
        // loop above.
        QCOMPARE(index.search(whole, kToday).size(), size_t(1));
    }

    // Texts replaced again and again (their old forms left behind and cleared out now and then), and a list
    // made again in the index's memory: each time the same answers as an index made afresh.
    void changedAndResetIndexAgreesWithAFreshOne()
    {
        std::vector<Task> tasks;
        for (int i = 0; i < 20; ++i)
            tasks.push_back(on(QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0')), kToday.addDays(i - 10)));
        TaskSearchIndex index(tasks);
        // Captures by reference, so each call builds the fresh index from the tasks as they stand
        // at that moment. A failed comparison leaves just the lambda: it is recorded and the
        // rounds go on.
        auto sameAsFresh = [&](const QString &query) {
            const auto fresh = TaskSearchIndex(tasks).search(query, kToday);
            const auto kept = index.search(query, kToday);
            QCOMPARE(kept.size(), fresh.size());
            for (size_t k = 0; k < fresh.size(); ++k) {
                QCOMPARE(kept[k].task.id, fresh[k].task.id);
                // The id alone would not show a stale copy; the title proves that the kept index
                // returns the task as last updated.
                QCOMPARE(kept[k].task.title, fresh[k].task.title);
            }
        };
        // 7 characters 80 times are 560, so the replaced texts pile up quickly in the index.
        const QString long1 = QStringLiteral("مطالعه ").repeated(80);
        for (int round = 0; round < 300; ++round) {
            Task &task = tasks[size_t(round % tasks.size())];
            // The 20 tasks are an even number, so a task keeps the parity of its rounds: odd
            // positions always get the long text and even ones "ورزش", which the ten even ones
            // still hold at the end.
            task.title = (round % 2 ? long1 : QStringLiteral("ورزش ")) + QString::number(round);
            // The index does not watch the list: it is told which ids changed and must be told
            // before the next search. True means it could follow the change.
            QVERIFY(index.update(tasks, {task.id}));
            if (round % 15 == 0) {
                sameAsFresh(QStringLiteral("مطالعه"));
                sameAsFresh(QString::number(round));
            }
        }
        sameAsFresh(QStringLiteral("ورزش"));
        // All 20 titles have been replaced by now, so the old forms left in the index must no
        // longer match this word.
        sameAsFresh(QStringLiteral("کار"));

        // Made again while results share its list: the results keep the tasks they had.
        const auto before = index.search(QStringLiteral("ورزش"), kToday);
        QVERIFY(!before.empty());
        const QString firstTitle = before.front().task.title;
        for (Task &task : tasks)
            task.title = QStringLiteral("کتاب ") + task.id;
        index.reset(tasks);
        QCOMPARE(before.front().task.title, firstTitle);
        QVERIFY(index.search(QStringLiteral("ورزش"), kToday).empty());
        sameAsFresh(QStringLiteral("کتاب"));
        // Made again with no result sharing it, from a list in another order: the next update cannot follow
        // it, and says so.
        std::reverse(tasks.begin(), tasks.end());
        index.reset(tasks);
        // The space drops out, leaving "کتابt1", which the titles of t10 to t19 contain and those
        // of t00 to t09 do not.
        sameAsFresh(QStringLiteral("کتاب t1"));
        tasks.front().title = QStringLiteral("تازه");
        // Update follows the list whose ids run from t00 to t19 but refuses the reversed one by
        // returning false; the test then puts the order back and resets before it updates again.
        QVERIFY(!index.update(tasks, {tasks.front().id}));
        std::reverse(tasks.begin(), tasks.end());
        index.reset(tasks);
        // The task renamed as the front one is the last after the second reversal, hence back().
        QVERIFY(index.update(tasks, {tasks.back().id}));
        sameAsFresh(QStringLiteral("تازه"));
    }

    // Made again in place (no result shares its list) from a shorter list, an empty one and longer ones, with
    // deleted tasks among them: the same matches in the same order as a new index of that list, and none of the
    // deleted or of the tasks the last list no longer has.
    void resetInPlace()
    {
        std::vector<Task> tasks;
        for (int i = 0; i < 40; ++i) {
            Task task = on(QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0')), kToday.addDays(i % 7 - 3),
                           i % 3 == 0 ? TaskRepeat::daily : TaskRepeat::none);
            // Hours run from 12 down to 08 while the list goes on, so list order and sorted order
            // differ and a sort left out would show.
            task.startTime = QStringLiteral("%1:00").arg(12 - i % 5, 2, 10, QLatin1Char('0'));
            if (i % 4 == 0)
                task.progress.set(dateKey(kToday.addDays(-1)), done());
            if (i % 6 == 0)
                task.deletedAt = QDateTime(kToday, QTime(8, 0));
            tasks.push_back(task);
        }
        auto ids = [](const std::vector<TaskSearchResult> &results) {
            // Id and done count in one text compare the order of the results and their counted
            // days in one step, and catch a count left over from an earlier list.
            QStringList out;
            for (const TaskSearchResult &result : results)
                out << result.task.id + QLatin1Char('/') + QString::number(result.doneCount);
            return out;
        };
        TaskSearchIndex index;
        // Shrinks, empties and grows again, so leftovers of a longer list could show in a shorter
        // one. One index goes through all five steps.
        for (const int size : {40, 12, 0, 25, 40}) {
            const std::vector<Task> part(tasks.begin(), tasks.begin() + size);
            index.reset(part);
            const TaskSearchIndex fresh{part};
            QCOMPARE(index.tasks().size(), fresh.tasks().size());
            // These results are temporaries that die with the statement, so none shares the list
            // when the next round resets it.
            QCOMPARE(ids(index.search(u"کار", kToday)), ids(fresh.search(u"کار", kToday)));
            QCOMPARE(ids(index.search(u"t1", kToday)), ids(fresh.search(u"t1", kToday)));
            // t10 to t19 without the deleted t12 and t18, as far as the list reaches
            QCOMPARE(ids(index.search(u"t1", kToday)).size(), size >= 20 ? 8 : size == 12 ? 2 : 0);
        }
    }

    void cardTexts()
    {
        QCOMPARE(searchStatusText(DayProgress{}), VORELA_TT(statusNone));
        // The 2700 seconds spent, 45 minutes, follow the status in brackets; the empty progress
        // above shows the bare status text.
        QCOMPARE(searchStatusText(DayProgress{TaskStatus::done, 1, 2700, std::nullopt}),
                 VORELA_TT(statusDone) + " (" + durationText(std::chrono::seconds(2700)) + ")");
        Task task = on(QStringLiteral("a"), kToday);
        QCOMPARE(repeatText(task), QString());
        task.repeat = TaskRepeat::daily;
        QCOMPARE(repeatText(task), search_texts::everyDay);
        task.repeat = TaskRepeat::weekly;
        // Without listed weekdays the text just says weekly and does not name the weekday of the
        // date.
        QCOMPARE(repeatText(task), search_texts::weekly);
        task.weekdays = {3, 0};
        // The names follow the stored order, 3 before 0: they are not sorted into the order of the
        // week.
        QCOMPARE(repeatText(task), iranWeekdayName(3) + QStringLiteral("، ") + iranWeekdayName(0));
    }
};

// Runs the tests on a QCoreApplication, without a display. The moc output included after it
// belongs to the Q_OBJECT class defined in this source file.
QTEST_GUILESS_MAIN(TestTaskSearch)
#include "tst_task_search.moc"
