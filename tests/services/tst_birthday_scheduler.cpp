// The birthday scheduler's dates, texts and planning over a real engine (fake toasts and sounds) on a manual
// clock, and the birthday page's record of the celebrated year.

#include "app/open_sequence.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/messages.h"
#include "core/utils/dates.h"
#include "core/utils/jalali.h"
#include "data/local/local_store.h"
#include "data/models/user_profile.h"
#include "fake_alarm_services.h"
#include "recording_alarm_engine.h"
#include "scheduler_rig.h"
#include "services/alarm/alarm_engine.h"
#include "services/alarm/stable_id.h"
#include "services/birthday_scheduler.h"
#include "services/birthday_texts.h"
#include "services/reminder_scheduler.h"
#include "state/alarm/birthday_page.h"

#include <QtTest>

using namespace vorela;
using testing::SchedulerRig;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

QDateTime jalaliAt(int year, int month, int day, QTime time)
{
    return QDateTime(fromJalali(year, month, day), time);
}

QString dateKeyOfJalali(int year, int month, int day)
{
    return dateKey(fromJalali(year, month, day));
}

UserProfile profile(const std::optional<QString> &birthDate, const std::optional<QString> &name = QStringLiteral("سارا"))
{
    UserProfile p;
    p.id = QStringLiteral("u1");
    p.phone = QStringLiteral("09120000000");
    p.name = name;
    p.birthDate = birthDate;
    return p;
}

struct Rig : SchedulerRig
{
    ReminderScheduler reminders{store, desktop, clock}; // the notifications are the desktop engine's
    BirthdayScheduler scheduler{store, reminders, engine, clock};

    Rig() : SchedulerRig(jalaliAt(1404, 4, 1, QTime(12, 0))) { store.init(); }

    Json stored() const { return store.get(QString::fromLatin1(storekeys::scheduledBirthday)); }
    int birthdaySets() const
    {
        int count = 0;
        for (const AlarmRequest &r : engine.sets)
            count += r.id == BirthdayScheduler::alarmId();
        return count;
    }
    const PendingNotification *greeting() const
    {
        return desktop.pendingNotifications().find(BirthdayScheduler::notificationId());
    }
};

} // namespace

class TestBirthdayScheduler : public QObject
{
    Q_OBJECT
private slots:
    void next_data()
    {
        QTest::addColumn<std::optional<QString>>("birthDate");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("at"); // invalid: no plan
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("today");

        // 1399 is a leap year: its Esfand has a 30th; 1404's has not, so the birthday falls on the 29th.
        const auto esfand30 = std::optional<QString>(dateKeyOfJalali(1399, 12, 30));
        QTest::newRow("Esfand 30 in a common year, ahead")
            << esfand30 << jalaliAt(1404, 10, 1, QTime(8, 0)) << jalaliAt(1404, 12, 29, QTime(9, 0)) << 5 << false;
        QTest::newRow("Esfand 30 in a common year, on the 29th")
            << esfand30 << jalaliAt(1404, 12, 29, QTime(7, 0)) << jalaliAt(1404, 12, 29, QTime(9, 0)) << 5 << true;
        QTest::newRow("Esfand 30 in a leap year counts on the 30th")
            << esfand30 << jalaliAt(1403, 12, 29, QTime(7, 0)) << jalaliAt(1403, 12, 30, QTime(9, 0)) << 4 << false;

        const auto born1370 = std::optional<QString>(dateKeyOfJalali(1370, 5, 10));
        QTest::newRow("08:59 on the birthday: 09:00 the same day")
            << born1370 << jalaliAt(1404, 5, 10, QTime(8, 59, 59, 999)) << jalaliAt(1404, 5, 10, QTime(9, 0)) << 34
            << true;
        QTest::newRow("09:00:00.000 exactly: next year's, one older")
            << born1370 << jalaliAt(1404, 5, 10, QTime(9, 0)) << jalaliAt(1405, 5, 10, QTime(9, 0)) << 35 << true;
        QTest::newRow("1370 gives 34 in 1404")
            << born1370 << jalaliAt(1404, 1, 1, QTime(0, 0)) << jalaliAt(1404, 5, 10, QTime(9, 0)) << 34 << false;
        QTest::newRow("no birth date") << std::optional<QString>() << jalaliAt(1404, 1, 1, QTime(0, 0)) << QDateTime()
                                       << 0 << false;
        QTest::newRow("a key that is no date") << std::optional<QString>(QStringLiteral("1990-02-31"))
                                               << jalaliAt(1404, 1, 1, QTime(0, 0)) << QDateTime() << 0 << false;
    }
    void next()
    {
        QFETCH(std::optional<QString>, birthDate);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, at);
        QFETCH(int, age);
        QFETCH(bool, today);
        const std::optional<BirthdayPlan> plan = BirthdayScheduler::next(birthDate, now);
        QCOMPARE(plan.has_value(), at.isValid());
        if (plan) {
            QCOMPARE(plan->at, at);
            QCOMPARE(plan->age, age);
        }
        QCOMPARE(BirthdayScheduler::isToday(birthDate, now), today);
    }

    void texts_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("wish");
        QTest::addColumn<QString>("digits");
        QTest::newRow("0") << 0 << 0 << QStringLiteral("۰");
        QTest::newRow("5 wraps to the first") << 5 << 0 << QStringLiteral("۵");
        QTest::newRow("34") << 34 << 4 << QStringLiteral("۳۴");
        QTest::newRow("negative stays in range") << -1 << 4 << QStringLiteral("-۱");
    }
    void texts()
    {
        QFETCH(int, age);
        QFETCH(int, wish);
        QFETCH(QString, digits);
        QCOMPARE(BirthdayScheduler::bodyFor(age),
                 digits + QStringLiteral(" سالگی\u200cات مبارک! ") + birthday_texts::wishes.at(wish));
    }

    void titles()
    {
        QCOMPARE(BirthdayScheduler::titleFor(QStringLiteral("  سارا  ")), QStringLiteral("🎂 تولدت مبارک \u2068سارا\u2069!"));
        QCOMPARE(BirthdayScheduler::titleFor(QStringLiteral("   ")), QStringLiteral("🎂 تولدت مبارک!"));
        QCOMPARE(BirthdayScheduler::titleFor(std::nullopt), QStringLiteral("🎂 تولدت مبارک!"));
        QCOMPARE(BirthdayScheduler::titleFor(QStringLiteral("\u202ESara")), QStringLiteral("🎂 تولدت مبارک \u2068Sara\u2069!"));
    }

    // Planned once, left alone while nothing changes, set again for a new name and for a corrected birth year
    // (same instant and name, another age), and withdrawn once when the birth date goes.
    void rescheduleFollowsTheSignature()
    {
        Rig rig;
        const QString born = dateKeyOfJalali(1370, 5, 10);
        rig.scheduler.reschedule(profile(born));
        QCOMPARE(rig.birthdaySets(), 1);
        const AlarmRequest set = rig.engine.sets.constLast();
        QCOMPARE(set.at, jalaliAt(1404, 5, 10, QTime(9, 0)));
        QCOMPARE(set.notice.title, QStringLiteral("🎂 تولدت مبارک \u2068سارا\u2069!"));
        QCOMPARE(set.payload, std::optional<QString>(QStringLiteral(R"({"type":"birthday","age":34})")));
        QVERIFY(rig.greeting());
        QCOMPARE(rig.greeting()->at, set.at);
        QCOMPARE(rig.greeting()->body, BirthdayScheduler::bodyFor(34));

        rig.engine.clear();
        rig.scheduler.reschedule(profile(born));
        QVERIFY(rig.engine.sets.isEmpty());
        QVERIFY(rig.engine.stops.isEmpty());

        rig.scheduler.reschedule(profile(born, QStringLiteral("سارا جان")));
        QCOMPARE(rig.birthdaySets(), 1);

        // Same month and day, one year earlier: the instant and the name stay, the age does not.
        rig.engine.clear();
        rig.scheduler.reschedule(profile(dateKeyOfJalali(1369, 5, 10), QStringLiteral("سارا جان")));
        QCOMPARE(rig.birthdaySets(), 1);
        QCOMPARE(rig.engine.sets.constLast().at, set.at);
        QCOMPARE(rig.engine.sets.constLast().notice.body, BirthdayScheduler::bodyFor(35));
        QCOMPARE(rig.greeting()->body, BirthdayScheduler::bodyFor(35));

        rig.engine.clear();
        rig.scheduler.reschedule(profile(std::nullopt));
        QCOMPARE(rig.engine.stops, QList<int>{BirthdayScheduler::alarmId()});
        QVERIFY(rig.engine.sets.isEmpty());
        QVERIFY(!rig.greeting());
        QVERIFY(rig.stored().is_null());
        QVERIFY(!rig.desktop.pendingAlarms().contains(BirthdayScheduler::alarmId()));
        rig.engine.clear();
        rig.scheduler.reschedule(profile(std::nullopt));
        QVERIFY(rig.engine.stops.isEmpty());
    }

    // Sign-out while a run is handing the alarm over: nothing of it stays, nothing is stored, and a reschedule
    // queued meanwhile (the old profile) is dropped.
    void cancelAllDuringARun()
    {
        Rig rig;
        bool once = true;
        rig.engine.afterSet = [&](const AlarmRequest &request) {
            if (request.id != BirthdayScheduler::alarmId() || !std::exchange(once, false))
                return;
            rig.scheduler.reschedule(profile(dateKeyOfJalali(1370, 6, 1))); // queued behind the run
            rig.reminders.cancelAll();
            rig.scheduler.cancelAll();
        };
        rig.scheduler.reschedule(profile(dateKeyOfJalali(1370, 5, 10)));
        QVERIFY(rig.stored().is_null());
        QVERIFY(!rig.desktop.pendingAlarms().contains(BirthdayScheduler::alarmId()));
        QVERIFY(!rig.greeting());
        QCOMPARE(rig.birthdaySets(), 1);
    }

    // The test alarm rings 10 s later like the real one, under its own id; the plan and its signature stay.
    void testAlarm()
    {
        Rig rig;
        rig.scheduler.reschedule(profile(dateKeyOfJalali(1370, 5, 10)));
        const Json signature = rig.stored();
        rig.engine.clear();
        rig.scheduler.test(profile(dateKeyOfJalali(1370, 5, 10)));
        QCOMPARE(rig.engine.sets.size(), 1);
        const AlarmRequest test = rig.engine.sets.constFirst();
        QCOMPARE(test.id, stableId(QStringLiteral("birthday-test")));
        QCOMPARE(test.at, rig.clock.now().addSecs(10));
        QCOMPARE(test.notice.body, BirthdayScheduler::bodyFor(34));
        QCOMPARE(test.payload, std::optional<QString>(QStringLiteral(R"({"type":"birthday","age":34})")));
        QVERIFY(rig.desktop.pendingAlarms().contains(BirthdayScheduler::alarmId()));
        QCOMPARE(rig.stored(), signature);
        QCOMPARE(rig.ringAt(test.at), QStringList{QStringLiteral("🎂 تولدت مبارک \u2068سارا\u2069!")});
    }

    // The settings screen's test when planning fails: runTest says so (the screen then shows no promise) and
    // the user is told the failure's own text, once.
    void refusedTestIsTold()
    {
        Rig rig;
        const QString why = QStringLiteral("فضای ذخیره‌سازی پر است");
        rig.engine.afterSet = [why](const AlarmRequest &) { throw Error(why); };
        QSignalSpy shown(&Messages::instance(), &Messages::messageRequested);
        QVERIFY(!rig.scheduler.runTest());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.constFirst().constFirst().toString(), why);
        rig.engine.afterSet = nullptr;
        QVERIFY(rig.scheduler.runTest());
        QCOMPARE(shown.size(), 1);
    }

    // The shell's pass at 09:00:02 on the birthday, with this morning's 09:00 alarm still pending (the machine
    // slept through it): the reschedule plans next year and takes this year's alarm back, and the greeting
    // shows the page. The alarm never rings, so there is one page.
    void latePassShowsTheGreetingAlone()
    {
        Rig rig;
        const UserProfile p = profile(dateKeyOfJalali(1370, 5, 10));
        rig.clock.set(jalaliAt(1404, 5, 10, QTime(8, 0)));
        rig.scheduler.reschedule(p);
        QVERIFY(rig.desktop.pendingAlarms().contains(BirthdayScheduler::alarmId()));

        rig.clock.set(jalaliAt(1404, 5, 10, QTime(9, 0, 2)));
        rig.scheduler.reschedule(p);
        BirthdayGreeting greeting(rig.clock);
        greeting.isBirthdayToday = [&](const QDateTime &now) { return BirthdayScheduler::isToday(p.birthDate, now); };
        greeting.celebratedThisYear = [&] { return BirthdayPage::celebratedThisYear(rig.store, rig.clock.now()); };
        greeting.mounted = [] { return true; };
        int pushes = 0;
        greeting.push = [&] { ++pushes; };
        QVERIFY(greeting.check());
        QCOMPARE(pushes, 1);

        QVERIFY(rig.ringAt(jalaliAt(1404, 5, 10, QTime(9, 0, 5))).isEmpty());
        QCOMPARE(rig.desktop.pendingAlarms().find(BirthdayScheduler::alarmId())->at,
                 jalaliAt(1405, 5, 10, QTime(9, 0)));
    }

    // The page records the Jalali year it opened in, except for the test alarm's page; what cannot be read
    // counts as not celebrated.
    void celebratedYear_data()
    {
        QTest::addColumn<int>("alarmId");
        QTest::addColumn<bool>("records");
        QTest::newRow("the shell's greeting") << 0 << true;
        QTest::newRow("the birthday alarm") << BirthdayScheduler::alarmId() << true;
        QTest::newRow("the settings screen's test") << stableId(QStringLiteral("birthday-test")) << false;
    }
    void celebratedYear()
    {
        QFETCH(int, alarmId);
        QFETCH(bool, records);
        Rig rig;
        const QString key = QString::fromLatin1(storekeys::birthdayCelebratedYear);
        rig.clock.set(jalaliAt(1404, 5, 10, QTime(9, 30)));
        rig.store.set(key, "1404");
        QVERIFY(!BirthdayPage::celebratedThisYear(rig.store, rig.clock.now()));

        BirthdayPage page({&rig.store, &rig.engine, &rig.clock, [] { return profile(dateKeyOfJalali(1370, 5, 10)); }});
        if (alarmId != 0)
            page.setAlarm({{QStringLiteral("id"), alarmId}});
        page.opened();
        QCOMPARE(BirthdayPage::celebratedThisYear(rig.store, rig.clock.now()), records);
        if (records) {
            QCOMPARE(rig.store.get(key), Json(1404));
            QVERIFY(!BirthdayPage::celebratedThisYear(rig.store, jalaliAt(1405, 1, 1, QTime(9, 0))));
        }
    }

    // The page follows the profile: the age and its wish, none without a birth date, a trimmed name; its button
    // stops the alarm it rings for, once.
    void page()
    {
        Rig rig;
        rig.clock.set(jalaliAt(1404, 5, 10, QTime(9, 0)));
        UserProfile p = profile(dateKeyOfJalali(1370, 5, 10), QStringLiteral("  سارا "));
        BirthdayPage page({&rig.store, &rig.engine, &rig.clock, [&] { return p; }});
        QCOMPARE(page.title(), QStringLiteral("تولدت مبارک \u2068سارا\u2069!"));
        QCOMPARE(page.ageLine(), QStringLiteral("۳۴ سالگی\u200cات مبارک 🎉"));
        QCOMPARE(page.wish(), birthday_texts::wishes.at(4));
        p = profile(std::nullopt, std::nullopt);
        page.refresh();
        QCOMPARE(page.title(), QStringLiteral("تولدت مبارک!"));
        QVERIFY(page.ageLine().isEmpty());
        QCOMPARE(page.wish(), birthday_texts::wishes.at(0));

        const AlarmRequest alarm = BirthdayScheduler::alarmSettingsFor(rig.clock.now(), QStringLiteral("t"),
                                                                       QStringLiteral("b"), 34);
        rig.engine.set(alarm);
        rig.desktop.check();
        QVERIFY(rig.desktop.isRinging(alarm.id));
        page.setAlarm({{QStringLiteral("id"), alarm.id}});
        QSignalSpy closing(&page, &BirthdayPage::closeRequested);
        page.close();
        page.close();
        QCOMPARE(closing.size(), 1);
        QVERIFY(!rig.desktop.isRinging(alarm.id));
    }
};

QTEST_GUILESS_MAIN(TestBirthdayScheduler)
#include "tst_birthday_scheduler.moc"
