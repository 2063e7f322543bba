/*
 * Checks the azan scheduler from its planning step to the alarm that rings. The static functions
 * are tested on fixed instants: plan turns settings and a moment into a list of azans, and
 * alarmSettingsFor turns one azan into an alarm request. The scheduling tests build a fresh Rig,
 * move its manual clock, call the scheduler and compare three views of the result: the calls
 * recorded by the engine, the alarms still pending, and the id map in the store. The expected
 * counts rest on a 15-day window of Iran dates, so three prayers planned before the first fajr
 * give 45.
 */
#include "core/clock.h"
#include "core/json.h"
#include "data/local/local_store.h"
#include "fake_alarm_services.h"
#include "recording_alarm_engine.h"
#include "scheduler_rig.h"
#include "services/alarm/alarm_engine.h"
#include "services/alarm/stable_id.h"
#include "services/azan_scheduler.h"
#include "services/prayer_calculator.h"

#include <QtTest>

#include <memory>

using namespace vorela;
using namespace std::chrono_literals;
using testing::SchedulerRig;

namespace {

// A fixed offset from UTC, so the expected instants depend neither on the machine's zone nor on
// daylight saving rules.
const QTimeZone kIranZone(kIranOffsetSeconds);

// An instant given as Iran's wall-clock time.
QDateTime iranAt(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), kIranZone);
}

// The second city for the tests that change it: the azans keep their ids, but their times and
// stored signatures differ from Tehran's.
const IranCity kMashhad{QStringLiteral("مشهد"), QStringLiteral("خراسان رضوی"), 36.2605, 59.6168};

// Settings that yield a plan: enabled, with a city and at least one prayer unless the caller
// passes an empty set. The negative rows take this value and spoil one condition at a time.
AzanSettings active(PrayerSet prayers = {Prayer::fajr, Prayer::dhuhr, Prayer::maghrib})
{
    AzanSettings settings;
    settings.enabled = true;
    settings.city = azanTestCity();
    settings.prayers = std::move(prayers);
    return settings;
}

// Time and city are left empty because the id comes from the prayer and the day alone. That is why
// a changed city or recording replaces an alarm under the same id instead of adding a second one.
int idOf(Prayer prayer, QDate day) { return PlannedAzan{prayer, day, {}, {}}.id(); }

// The scheduler on the engines, store and clock of a SchedulerRig.
struct Rig : SchedulerRig
{
    int initCalls = 0;
    // The callback counts how often the scheduler asks for initialisation, so a test can tell how
    // many runs really took place.
    AzanScheduler scheduler{store, engine, clock, [this] { ++initCalls; }};

    // Ten past midnight is before the first fajr at 04:43, so all three prayers of 21 March still
    // lie ahead. The scheduler member is already constructed when store.init() runs here.
    Rig() : SchedulerRig(iranAt(2025, 3, 21, 0, 10)) { store.init(); }

    Json stored() const { return store.get(QString::fromLatin1(storekeys::scheduledAzanIds)); }
    // The map's keys are ids written as decimal text. A missing map and an empty one both give an
    // empty set here, so tests that care about the difference look at stored() itself.
    QSet<int> storedIds() const
    {
        QSet<int> ids;
        const Json map = stored();
        if (map.is_object()) {
            for (const auto &entry : map.items())
                ids.insert(QString::fromStdString(entry.key()).toInt());
        }
        return ids;
    }
    QSet<int> pendingIds() const
    {
        // The ids are held in a local vector so that begin and end come from the same container.
        const std::vector<int> ids = desktop.pendingAlarms().ids();
        return QSet<int>(ids.begin(), ids.end());
    }
};

} // namespace

class TestAzanScheduler : public QObject
{
    Q_OBJECT
private slots:
    void plan_data()
    {
        // Each row gives the expected size and the first azan; the last day and the order follow
        // from rules that plan() checks for every non-empty row.
        QTest::addColumn<AzanSettings>("settings");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("count");
        QTest::addColumn<QDate>("firstDay");
        QTest::addColumn<int>("firstPrayer");

        const QDate march21(2025, 3, 21), march22(2025, 3, 22);
        // Tehran on 2025-03-21: fajr 04:43, dhuhr 12:12, maghrib 18:35 Iran time.
        QTest::newRow("maghrib only, after it") << active({Prayer::maghrib}) << iranAt(2025, 3, 21, 20, 0) << 14
                                                << march22 << int(Prayer::maghrib);
        QTest::newRow("all three, just after midnight")
            << active() << iranAt(2025, 3, 21, 0, 10) << 45 << march21 << int(Prayer::fajr);
        // Fajr has passed and dhuhr is due at this very instant, so two of the 45 fall away and 43
        // remain. The next row, one second earlier, still counts dhuhr and gets 44.
        QTest::newRow("at dhuhr's instant: only what is strictly ahead")
            << active() << iranAt(2025, 3, 21, 12, 12) << 43 << march21 << int(Prayer::maghrib);
        QTest::newRow("one second before dhuhr")
            << active() << iranAt(2025, 3, 21, 12, 11, 59) << 44 << march21 << int(Prayer::dhuhr);
        QTest::newRow("added order does not matter")
            << active({Prayer::maghrib, Prayer::fajr}) << iranAt(2025, 3, 21, 0, 10) << 30 << march21
            << int(Prayer::fajr);
        // 21:00 UTC on the 20th is 00:30 on the 21st in Iran, still the 20th in Berlin: the window is Iran's
        // 15 days (planned from the 20th, it would hold only 42 azans).
        QTest::newRow("Iran's date, not the machine's")
            << active() << QDateTime(QDate(2025, 3, 20), QTime(21, 0), Qt::UTC) << 45 << march21
            << int(Prayer::fajr);
        AzanSettings off = active();
        off.enabled = false;
        // With a count of 0 the test returns before it reads the last two columns, so their values
        // here are mere fillers.
        QTest::newRow("switched off") << off << iranAt(2025, 3, 21, 0, 10) << 0 << QDate() << 0;
        QTest::newRow("no prayers") << active({}) << iranAt(2025, 3, 21, 0, 10) << 0 << QDate() << 0;
        AzanSettings noCity = active();
        noCity.city.reset();
        QTest::newRow("no city") << noCity << iranAt(2025, 3, 21, 0, 10) << 0 << QDate() << 0;
    }
    void plan()
    {
        QFETCH(AzanSettings, settings);
        QFETCH(QDateTime, now);
        QFETCH(int, count);

        const QList<PlannedAzan> planned = AzanScheduler::plan(settings, now);
        QCOMPARE(planned.size(), count);
        // An empty plan has no first or last element, and the rows without a plan may have no city
        // to dereference below.
        if (count == 0)
            return;
        QFETCH(QDate, firstDay);
        QFETCH(int, firstPrayer);
        QCOMPARE(planned.first().day, firstDay);
        QCOMPARE(int(planned.first().prayer), firstPrayer);
        // The window counts today as its first day, so the fifteenth is today plus 14: from 21
        // March it ends on 4 April, even when some of today's azans have already passed.
        QCOMPARE(planned.last().day, iranNow(now).date().addDays(14));
        QSet<int> ids;
        for (qsizetype i = 0; i < planned.size(); ++i) {
            const PlannedAzan &azan = planned.at(i);
            QVERIFY(now < azan.time);
            QVERIFY(settings.prayers.contains(azan.prayer));
            QCOMPARE(azan.city, *settings.city);
            // Each azan's instant falls on its own Iran day.
            QCOMPARE(iranNow(azan.time).date(), azan.day);
            ids.insert(azan.id());
            if (i > 0) {
                const PlannedAzan &before = planned.at(i - 1);
                // Strictly ascending by day and then by prayer, which also rules out the same azan
                // appearing twice.
                QVERIFY(before.day < azan.day || (before.day == azan.day && before.prayer < azan.prayer));
            }
        }
        // Two azans sharing an id would collapse into one set entry and leave fewer ids than
        // azans; the engine and the stored map both tell azans apart by id.
        QCOMPARE(ids.size(), count);
    }

    void timeText_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        // 08:42 UTC plus Iran's 3:30 is 12:12. The next two rows express the same instant in other
        // zones, and the text must not change with them.
        const QDateTime dhuhr(QDate(2025, 3, 21), QTime(8, 42), Qt::UTC);
        QTest::newRow("UTC") << dhuhr << "12:12";
        QTest::newRow("local") << dhuhr.toLocalTime() << "12:12";
        QTest::newRow("another offset") << dhuhr.toOffsetFromUtc(-5 * 3600) << "12:12";
        QTest::newRow("Iran midnight") << QDateTime(QDate(2025, 3, 20), QTime(20, 30), Qt::UTC) << "00:00";
    }
    void timeText()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        QCOMPARE((PlannedAzan{Prayer::dhuhr, QDate(2025, 3, 21), time, azanTestCity()}.timeText()), text);
    }

    void alarmSettingsFor()
    {
        const PlannedAzan azan = AzanScheduler::plan(active(), iranAt(2025, 3, 21, 0, 10)).first();
        const AlarmRequest request = AzanScheduler::alarmSettingsFor(azan, QStringLiteral("/music/a.mp3"));
        // The id is derived from this exact text. Changing its format would give every azan a new
        // id, so alarms already stored under the old ones would no longer match.
        QCOMPARE(request.id, stableId(QStringLiteral("azan|fajr|2025-03-21")));
        QCOMPARE(request.at, iranAt(2025, 3, 21, 4, 43));
        // QDateTime equality compares instants and ignores the zone, so the line above would pass
        // for any representation; local time has to be checked separately.
        QCOMPARE(request.at.timeSpec(), Qt::LocalTime);
        QCOMPARE(request.soundPath, QStringLiteral("/music/a.mp3"));
        QCOMPARE(request.notice.title, QStringLiteral("🕌 اذان صبح"));
        // The notice shows the time in Persian digits, while the payload below carries the same
        // time in ASCII digits.
        QCOMPARE(request.notice.body, QStringLiteral("به افق تهران • ساعت ۰۴:۴۳"));
        QCOMPARE(request.payload, QStringLiteral(R"({"type":"azan","prayer":"fajr","city":"تهران","time":"04:43"})"));
        QCOMPARE(request.loop, false);
        QCOMPARE(request.staleAfter, std::optional<std::chrono::microseconds>(300s));

        // The optional third argument overrides the ring time: the azan planned for 04:43 is
        // requested for 05:00 instead, again in local time.
        const QDateTime later = iranAt(2025, 3, 21, 5, 0);
        const AlarmRequest moved = AzanScheduler::alarmSettingsFor(azan, QStringLiteral("/music/a.mp3"), later);
        QCOMPARE(moved, request.withAt(later.toLocalTime()));
    }

    // After a first run with all three prayers in Tehran, a second run with changed settings hands over only
    // what differs and stops what is no longer wanted.
    void changesAfterAFirstRun_data()
    {
        QTest::addColumn<AzanSettings>("next");
        QTest::addColumn<int>("sets");
        QTest::addColumn<int>("stops");
        QTest::addColumn<int>("stored");
        AzanSettings sound = active();
        sound.soundPath = QStringLiteral("/home/u/Documents/sounds/azan/7.mp3");
        AzanSettings city = active();
        city.city = kMashhad;
        AzanSettings off = active();
        off.enabled = false;
        QTest::newRow("same settings: nothing") << active() << 0 << 0 << 45;
        // The recording and the city are part of each stored signature, so changing either makes
        // all 45 differ. The ids stay the same, so the alarms are set again without any stop.
        QTest::newRow("new recording: all again") << sound << 45 << 0 << 45;
        QTest::newRow("other city: all again") << city << 45 << 0 << 45;
        // Maghrib's 15 alarms are stopped; the 30 for fajr and dhuhr match their signatures and
        // are not handed over again.
        QTest::newRow("maghrib unticked") << active({Prayer::fajr, Prayer::dhuhr}) << 0 << 15 << 30;
        QTest::newRow("switched off") << off << 0 << 45 << 0;
        QTest::newRow("prayers cleared") << active({}) << 0 << 45 << 0;
    }
    void changesAfterAFirstRun()
    {
        QFETCH(AzanSettings, next);
        QFETCH(int, sets);
        QFETCH(int, stops);
        QFETCH(int, stored);
        Rig rig;
        // An announced message that never arrives fails the test, so this also pins the log text.
        // The second run must log as well, even when it plans 0 azans.
        QTest::ignoreMessage(QtDebugMsg, "AzanScheduler: 45 azans planned");
        rig.scheduler.reschedule(active());
        QCOMPARE(rig.engine.sets.size(), 45);
        QCOMPARE(rig.storedIds(), rig.pendingIds());
        // Forgets the recorded calls of the first run, so the counts below belong to the second
        // run alone.
        rig.engine.clear();

        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("AzanScheduler: %1 azans planned").arg(stored)));
        rig.scheduler.reschedule(next);
        QCOMPARE(rig.engine.sets.size(), sets);
        QCOMPARE(rig.engine.stops.size(), stops);
        // A run that plans nothing still stores an empty object. Null is what the store holds
        // before a first run or after cancelAll.
        QVERIFY(rig.stored().is_object());
        QCOMPARE(rig.stored().size(), size_t(stored));
        QCOMPARE(rig.storedIds(), rig.pendingIds());
        for (const AlarmRequest &request : rig.engine.sets)
            QCOMPARE(request.soundPath, AzanScheduler::soundPathOf(next));
        QCOMPARE(rig.initCalls, 2);
    }

    void signatureNamesInstantCityAndSound()
    {
        Rig rig;
        AzanSettings settings = active({Prayer::dhuhr});
        rig.scheduler.reschedule(settings);
        const std::string key = std::to_string(idOf(Prayer::dhuhr, QDate(2025, 3, 21)));
        // 12:12 in Iran is 08:42 UTC, so the signature begins with 1742546520000, followed by the
        // city's name and the sound path.
        const qint64 ms = iranAt(2025, 3, 21, 12, 12).toMSecsSinceEpoch();
        QCOMPARE(QString::fromStdString(rig.stored().at(key).get<std::string>()),
                 QStringLiteral("%1|تهران|assets/sounds/azan_tavaran.mp3").arg(ms));
        QCOMPARE(rig.engine.sets.first().soundPath, QStringLiteral("assets/sounds/azan_tavaran.mp3"));
    }

    // The recording every azan without a chosen one rings with is in the resources, as an MPEG audio stream.
    void builtInRecordingShips()
    {
        QFile file(QStringLiteral(":/") + kDefaultAzanSound);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(2);
        // The sync is eleven set bits: a full 0xFF and the top three bits of the next byte, so
        // 0xFB passes. The casts matter where char is signed, since 0xFF would then read as -1.
        QVERIFY(head.size() == 2 && quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0); // frame sync
        QVERIFY(file.size() < 100 * 1024);
    }

    // A ringing azan that drops out of the plan keeps ringing; its entry leaves the stored map.
    void ringingAzanIsKept()
    {
        Rig rig;
        // At 12:00 fajr has passed, so 44 azans are planned. Once dhuhr rings, 43 are left, and
        // those are the ones that switching off must stop.
        rig.clock.set(iranAt(2025, 3, 21, 12, 0));
        rig.scheduler.reschedule(active());
        const int dhuhr = idOf(Prayer::dhuhr, QDate(2025, 3, 21));
        QCOMPARE(rig.ringAt(iranAt(2025, 3, 21, 12, 12, 4)), QStringList{QStringLiteral("🕌 اذان ظهر")});
        QVERIFY(rig.desktop.isRinging(dhuhr));

        AzanSettings off = active();
        off.enabled = false;
        rig.engine.clear();
        rig.scheduler.reschedule(off);
        QVERIFY(rig.desktop.isRinging(dhuhr));
        QVERIFY(!rig.engine.stops.contains(dhuhr));
        QCOMPARE(rig.engine.stops.size(), 43);
        QVERIFY(rig.pendingIds().isEmpty());
        QCOMPARE(rig.stored(), Json::object());
    }

    // The engine ticks every 5 s: a reschedule in the seconds after an azan's instant must not take it away
    // before it rings, unless the user has just said they no longer want it.
    void justPassedAzan_data()
    {
        QTest::addColumn<AzanSettings>("next");
        QTest::addColumn<bool>("rings");
        AzanSettings off = active();
        off.enabled = false;
        AzanSettings sound = active();
        sound.soundPath = QStringLiteral("/tmp/other.mp3");
        // Dhuhr is no longer strictly ahead at 12:12:02, so it leaves the stored map in every row.
        // What differs is whether its pending alarm survives, which depends on dhuhr still being
        // wanted.
        QTest::newRow("same settings") << active() << true;
        QTest::newRow("new recording") << sound << true;
        QTest::newRow("another prayer unticked") << active({Prayer::fajr, Prayer::dhuhr}) << true;
        QTest::newRow("dhuhr unticked") << active({Prayer::fajr, Prayer::maghrib}) << false;
        QTest::newRow("switched off") << off << false;
    }
    void justPassedAzan()
    {
        QFETCH(AzanSettings, next);
        QFETCH(bool, rings);
        Rig rig;
        rig.clock.set(iranAt(2025, 3, 21, 12, 0));
        rig.scheduler.reschedule(active());
        const int dhuhr = idOf(Prayer::dhuhr, QDate(2025, 3, 21));

        rig.clock.set(iranAt(2025, 3, 21, 12, 12, 2));
        rig.scheduler.reschedule(next);
        QVERIFY(!rig.storedIds().contains(dhuhr));
        const QStringList rung = rig.ringAt(iranAt(2025, 3, 21, 12, 12, 4));
        QCOMPARE(rung.contains(QStringLiteral("🕌 اذان ظهر")), rings);
        QCOMPARE(rig.desktop.isRinging(dhuhr), rings);
    }

    // A tray-resident app keeps running: each new day moves the 15-day window on by one day.
    void newDayMovesTheWindow()
    {
        Rig rig;
        // replan takes no settings and reuses those of the last reschedule, so without one it
        // neither sets an alarm nor writes a map.
        rig.scheduler.replan(); // nothing to plan before the first run
        QVERIFY(rig.engine.sets.isEmpty());
        QVERIFY(rig.stored().is_null());

        rig.scheduler.reschedule(active());
        rig.engine.clear();
        rig.clock.set(iranAt(2025, 3, 22, 0, 10));
        rig.scheduler.replan();
        // The window moves from 21 March–4 April to 22 March–5 April. The 42 azans in both keep
        // their signatures, so just the three of 5 April are handed over.
        const QDate last(2025, 4, 5);
        QCOMPARE(rig.engine.sets.size(), 3);
        for (const AlarmRequest &request : rig.engine.sets)
            QCOMPARE(iranNow(request.at).date(), last);
        QVERIFY(rig.engine.stops.isEmpty()); // yesterday's azans were the engine's to ring
        QCOMPARE(rig.stored().size(), size_t(45));
        QVERIFY(rig.storedIds().contains(idOf(Prayer::maghrib, last)));
        QVERIFY(!rig.storedIds().contains(idOf(Prayer::fajr, QDate(2025, 3, 21))));
    }

    // A call made from inside a run (a listener of the engine) waits for it and then runs with its settings;
    // the two never interleave, so the stored map and the engine end up matching the latest settings.
    void runsOneAtATime()
    {
        Rig rig;
        const AzanSettings latest = active({Prayer::maghrib});
        bool called = false;
        rig.engine.afterSet = [&](const AlarmRequest &) {
            // Only the first handover makes the nested call; exchange returns true for every later
            // one, so the second run is queued once.
            if (std::exchange(called, true))
                return;
            rig.scheduler.reschedule(latest);
            // Not yet run: this run is still handing over.
            QVERIFY(rig.stored().is_null());
        };
        rig.scheduler.reschedule(active());
        QVERIFY(called);
        // Maghrib on 15 days: the queued run had the last word and removed the other 30 azans.
        QCOMPARE(rig.stored().size(), size_t(15));
        QCOMPARE(rig.storedIds(), rig.pendingIds());
        QCOMPARE(rig.initCalls, 2);
    }

    // Sign-out in the middle of a run: the run hands nothing more over, takes back what it had handed over,
    // stores nothing, and a new day plans nothing for the old account.
    void signOutCutsARunShort()
    {
        Rig rig;
        rig.scheduler.reschedule(active({Prayer::fajr}));
        QCOMPARE(rig.pendingIds().size(), 15);
        rig.engine.clear();

        rig.engine.afterSet = [&](const AlarmRequest &) {
            // The record was cleared above, so this fires during the third handover of the second
            // run, with fajr's 15 alarms from the first run still pending.
            if (rig.engine.sets.size() == 3)
                rig.scheduler.cancelAll();
        };
        rig.scheduler.reschedule(active());
        QCOMPARE(rig.engine.sets.size(), 3);
        QVERIFY(rig.pendingIds().isEmpty());
        QVERIFY(rig.stored().is_null());

        rig.engine.afterSet = {};
        rig.clock.set(iranAt(2025, 3, 22, 0, 10));
        rig.scheduler.replan();
        // The record is deliberately not cleared before replan: a count still at 3 shows that the
        // new day handed nothing over.
        QCOMPARE(rig.engine.sets.size(), 3);
        QVERIFY(rig.pendingIds().isEmpty());
    }

    void testAzan_data()
    {
        QTest::addColumn<std::optional<IranCity>>("city");
        QTest::addColumn<QString>("cityName");
        QTest::addColumn<std::optional<QString>>("soundPath");
        QTest::addColumn<QString>("sound");
        QTest::newRow("no city: Tehran, built-in recording")
            << std::optional<IranCity>() << QStringLiteral("تهران") << std::optional<QString>()
            << QStringLiteral("assets/sounds/azan_tavaran.mp3");
        QTest::newRow("chosen city and recording")
            << std::optional<IranCity>(kMashhad) << kMashhad.name << std::optional<QString>(QStringLiteral("/s/a.mp3"))
            << QStringLiteral("/s/a.mp3");
    }
    void testAzan()
    {
        QFETCH(std::optional<IranCity>, city);
        QFETCH(QString, cityName);
        QFETCH(std::optional<QString>, soundPath);
        QFETCH(QString, sound);
        Rig rig;
        rig.clock.set(QDateTime(QDate(2025, 3, 21), QTime(20, 29, 55), Qt::UTC)); // 23:59:55 in Iran
        // The test azan rings even though azans are disabled and no prayer has been chosen.
        AzanSettings settings; // switched off
        settings.city = city;
        settings.soundPath = soundPath;
        rig.scheduler.testAzan(settings);

        QCOMPARE(rig.initCalls, 1);
        QCOMPARE(rig.engine.sets.size(), 1);
        const AlarmRequest request = rig.engine.sets.first();
        QCOMPARE(request.id, stableId(QStringLiteral("azan-test")));
        // 23:59:55 plus ten seconds is 00:00:05 on the next day, hence the 00:00 in the body and
        // the payload.
        QCOMPARE(request.at, rig.clock.now().addSecs(10));
        QCOMPARE(request.soundPath, sound);
        QCOMPARE(request.notice.title, QStringLiteral("🕌 اذان ظهر"));
        // Ten seconds on it is past midnight in Iran: the time is that of the instant it rings.
        QCOMPARE(request.notice.body, QStringLiteral("به افق %1 • ساعت ۰۰:۰۰").arg(cityName));
        QCOMPARE(request.payload,
                 QStringLiteral(R"({"type":"azan","prayer":"dhuhr","city":"%1","time":"00:00"})").arg(cityName));
        // The test azan stays out of the stored map, so it is never taken for a planned one.
        QVERIFY(rig.stored().is_null());

        // ringAt leaves the clock at the instant it is given, so nine seconds and then one more
        // reach exactly the tenth.
        QVERIFY(rig.ringAt(rig.clock.now().addSecs(9)).isEmpty());
        QCOMPARE(rig.ringAt(rig.clock.now().addSecs(1)), QStringList{QStringLiteral("🕌 اذان ظهر")});
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAzanScheduler)
#include "tst_azan_scheduler.moc"
