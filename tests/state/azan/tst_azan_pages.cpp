// The azan pages' state: the ring page's texts from its payload and its 420-s close, today's table in Iran's
// date and clock, failed writes and a failed test azan, the recording choices when downloads overlap and what a
// preview may play, and the city picker over the real table and over a broken one.

#include "core/clock.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/messages.h"
#include "core/utils/dates.h"
#include "data/local/iran_cities.h"
#include "data/local/local_store.h"
#include "fake_alarm_services.h"
#include "future_wait.h"
#include "held_future.h"
#include "recording_alarm_engine.h"
#include "scoped_zone.h"
#include "services/alarm/alarm_engine.h"
#include "services/azan_scheduler.h"
#include "state/azan/azan_controller.h"
#include "state/azan/azan_ring_page.h"
#include "state/azan/azan_settings_model.h"
#include "state/azan/azan_sound_choices.h"
#include "state/azan/city_picker_model.h"

#include <QtTest>

using namespace vorela;
using testing::FakeNotifier;
using testing::FakeRingPlayer;
using testing::HeldFuture;
using testing::RecordingAlarmEngine;

namespace {

// The one text expected both for a write that fails and for a test azan that cannot be set.
const QString kFailed = QStringLiteral("انجام نشد؛ دوباره امتحان کن.");

// 00:10 in Iran on 1 Farvardin 1404 (2025-03-21), 20:40 UTC the evening before.
QDateTime iranMorning()
{
    return QDateTime(QDate(2025, 3, 20), QTime(20, 40), Qt::UTC);
}

// Starts with the azan on and a city stored, and puts a held download and a write that can fail
// behind the controller. The pick and deletion services are not supplied, so tests on this Rig
// should not choose a file from the device.
struct Rig
{
    QTemporaryDir dir;
    ManualClock clock{iranMorning()};
    DesktopAlarmEngine desktop{clock, std::make_unique<FakeNotifier>(), std::make_unique<FakeRingPlayer>()};
    RecordingAlarmEngine engine{desktop};
    LocalStore store{dir.path()};
    AzanScheduler scheduler{store, engine, clock, [] {}};
    QString failWrites; // the key whose writes fail
    // In the order of the requests, one entry per download, each answered or failed by the test
    // through its index.
    QList<std::pair<MediaItem, HeldFuture<QString>>> downloads;
    std::unique_ptr<AzanController> controller;
    // Plain pointers to timers owned by the page or model that asked for them, so they may be used
    // only while that owner still keeps the timer.
    QList<ManualOneShotTimer *> timers;

    Rig()
    {
        store.init();
        AzanSettings settings;
        settings.enabled = true;
        settings.city = azanTestCity();
        // Written straight to the store and before the controller is built, so it is the
        // controller's starting state and is not touched by failWrites.
        store.set(QString::fromLatin1(storekeys::azanSettings), settings.toJson());
        AzanController::Services services;
        services.downloadMedia = [this](const MediaItem &item, const QString &, std::function<void(double)>) {
            // The entry is stored first and started in the list, so the future handed out belongs
            // to the very object the test answers later.
            downloads.append({item, HeldFuture<QString>()});
            return downloads.last().second.start();
        };
        services.write = [this](const QString &key, const Json &value) {
            // Throws before the store is touched, so a failing write leaves the old value in
            // place. Other keys still go through.
            if (key == failWrites)
                throw Error(QStringLiteral("disk full"));
            store.set(key, value);
        };
        controller = std::make_unique<AzanController>(store, scheduler, services);
    }
    // Notes the pointer before ownership passes to the caller. The factory captures this Rig,
    // which has to outlive the pages and models using it.
    OneShotTimerFactory timerFactory()
    {
        return [this](const QString &purpose) {
            auto timer = std::make_unique<ManualOneShotTimer>(purpose);
            timers.append(timer.get());
            return timer;
        };
    }
};

// A null payload leaves the key out altogether, while an empty but non-null string would still be
// inserted; the absent payload row depends on that difference.
QVariantMap alarmWith(const QString &payload, int id = 41)
{
    QVariantMap alarm{{QStringLiteral("id"), id}};
    if (!payload.isNull())
        alarm.insert(QStringLiteral("payload"), payload);
    return alarm;
}

// Takes the first argument of each signal, oldest first, so the last entry is the newest message.
QStringList messagesOf(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &call : spy)
        texts.append(call.at(0).toString());
    return texts;
}

} // namespace

class TestAzanPages : public QObject
{
    Q_OBJECT
private slots:
    // Each bad or missing part falls back on its own: the prayer to dhuhr, the city to the bare
    // "به افق ", the time to an empty text. The rest of the payload is still used.
    void ringTexts_data()
    {
        QTest::addColumn<QString>("payload"); // null: none
        QTest::addColumn<QString>("prayer");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("time");
        const QString dhuhr = QStringLiteral("اذان ظهر");
        const QString horizon = QStringLiteral("به افق ");
        QTest::newRow("maghrib") << R"({"type":"azan","prayer":"maghrib","city":"تهران","time":"18:35"})"
                                 << QStringLiteral("اذان مغرب") << horizon + QStringLiteral("تهران")
                                 << QStringLiteral("۱۸:۳۵");
        // Without a city the line ends after the prefix, trailing space included. The time becomes
        // Persian digits and keeps its leading zero.
        QTest::newRow("fajr with a leading zero") << R"({"type":"azan","prayer":"fajr","time":"04:43"})"
                                                  << QStringLiteral("اذان صبح") << horizon << QStringLiteral("۰۴:۴۳");
        QTest::newRow("absent payload") << QString() << dhuhr << horizon << QString();
        QTest::newRow("not JSON") << QStringLiteral("{oops") << dhuhr << horizon << QString();
        // The city is a number, not a string, so it counts as missing instead of being shown as
        // 12.
        QTest::newRow("unknown prayer, numeric city") << R"({"type":"azan","prayer":"isha","city":12})" << dhuhr
                                                      << horizon << QString();
        // The time is dropped as a whole, markup and digits alike, since 25:99 is not a time of
        // day; the known prayer beside it still counts.
        QTest::newRow("a time that is no clock time")
            << R"({"type":"azan","prayer":"dhuhr","time":"<b>25:99</b>"})" << dhuhr << horizon << QString();
        // 500 letters go in and kMaxCityLength come out. With no prayer given the label is the
        // dhuhr one.
        QTest::newRow("a very long city is cut") << QStringLiteral(R"({"type":"azan","city":"%1"})").arg(QString(500, u'ش'))
                                                 << dhuhr << horizon + QString(AzanRingPage::kMaxCityLength, u'ش')
                                                 << QString();
    }
    void ringTexts()
    {
        QFETCH(QString, payload);
        QFETCH(QString, prayer);
        QFETCH(QString, city);
        QFETCH(QString, time);
        // No engine and no timer factory: the texts come from setAlarm() alone, and this test
        // never calls opened() or stop(), which would need them.
        AzanRingPage page({nullptr, {}});
        page.setAlarm(alarmWith(payload));
        QCOMPARE(page.prayerLabel(), prayer);
        QCOMPARE(page.cityLine(), city);
        QCOMPARE(page.timeText(), time);
    }

    // Left alone the page stops its azan and closes after 420 s; pressed first, the countdown is void.
    void ringCloses_data()
    {
        QTest::addColumn<bool>("pressed");
        QTest::newRow("left alone") << false;
        QTest::newRow("button first") << true;
    }
    // Lets a real alarm ring, opens the page on it and ends it either by the countdown or by the
    // button; both ways must lead to the same end.
    void ringCloses()
    {
        QFETCH(bool, pressed);
        Rig rig;
        // The azan's time is the clock's present moment, so it is due at once and check() below
        // makes it ring without moving the clock.
        AlarmRequest request = AzanScheduler::alarmSettingsFor(
            {Prayer::dhuhr, QDate(2025, 3, 21), rig.clock.now(), azanTestCity()}, kDefaultAzanSound, rig.clock.now());
        rig.engine.set(request);
        rig.desktop.check();
        QVERIFY(rig.desktop.isRinging(request.id));

        AzanRingPage page({&rig.engine, rig.timerFactory()});
        page.setAlarm(alarmWith(*request.payload, request.id));
        QSignalSpy closing(&page, &AzanRingPage::closeRequested);
        page.opened();
        QCOMPARE(rig.timers.size(), 1);
        // 420 s is 420,000 ms, or seven minutes.
        QCOMPARE(rig.timers[0]->interval(), std::chrono::milliseconds(420'000));
        if (pressed)
            page.stop();
        // fire() returns whether the countdown was still live: true when the page was left alone,
        // false once stop() has voided it.
        QCOMPARE(rig.timers[0]->fire(), !pressed);
        // By now the page has already been closed by the timer or the button, so this call is a
        // repeat and must not ask for closing a second time.
        page.stop();
        QCOMPARE(closing.size(), 1);
        QVERIFY(!rig.desktop.isRinging(request.id));
    }

    // Iran's date and clock whatever the machine's zone, and the next day at Iran's midnight.
    void todayTable()
    {
        // At 20:40 UTC it is 13:40 on 20 March in Los Angeles but 00:10 on 21 March in Iran, so a
        // table built from the machine's zone would show the wrong day.
        testing::ScopedTimeZone zone("America/Los_Angeles");
        Rig rig;
        // The model gets a function that returns the controller, not the controller itself, so it
        // asks for the current one when it needs it.
        AzanSettingsModel model({[&] { return rig.controller.get(); }, &rig.clock, rig.timerFactory()});
        QCOMPARE(model.today(), QDate(2025, 3, 21));
        QCOMPARE(model.dateText(), jalaliFull(QDate(2025, 3, 21)));
        QCOMPARE(model.tableTitle(), QStringLiteral("اوقات شرعی امروز به افق ") + azanTestCity().name);
        const QVariantList rows = model.rows();
        // The rows mix azans with plain information: row 0 is fajr at 04:43, row 1 is of kind
        // "info" and row 5 is the religious midnight.
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows[0].toMap().value("time").toString(), QStringLiteral("۰۴:۴۳"));
        QCOMPARE(rows[2].toMap().value("time").toString(), QStringLiteral("۱۲:۱۲"));
        QCOMPARE(rows[4].toMap().value("time").toString(), QStringLiteral("۱۸:۳۵"));
        QCOMPARE(rows[5].toMap().value("label").toString(), QStringLiteral("نیمه\u200cشب شرعی"));
        QCOMPARE(rows[1].toMap().value("kind").toString(), QStringLiteral("info"));

        // 23:59:30 in Iran: the table turns over at Iran's midnight, not the machine's.
        rig.clock.set(QDateTime(QDate(2025, 3, 21), QTime(20, 29, 30), Qt::UTC));
        model.rebuild();
        ManualOneShotTimer *midnight = rig.timers.constLast();
        // Not less than 30 s, because a timer that fires before midnight would rebuild the table
        // for the old day; up to two seconds late is accepted.
        QVERIFY(midnight->interval() >= std::chrono::seconds(30) && midnight->interval() <= std::chrono::seconds(32));
        // 20:30:01 UTC is 00:00:01 on 22 March in Iran. The manual timer does not move the clock,
        // so the test does it before firing.
        rig.clock.set(QDateTime(QDate(2025, 3, 21), QTime(20, 30, 1), Qt::UTC));
        QVERIFY(midnight->fire());
        QCOMPARE(model.today(), QDate(2025, 3, 22));
        QCOMPARE(model.dateText(), jalaliFull(QDate(2025, 3, 22)));
    }

    // A write that fails says so and changes nothing; the test azan says whether it was set.
    void failures()
    {
        Rig rig;
        AzanSettingsModel model({[&] { return rig.controller.get(); }, &rig.clock, rig.timerFactory()});
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        // From here the controller's writes of the azan settings throw, until the key is cleared
        // below.
        rig.failWrites = QString::fromLatin1(storekeys::azanSettings);
        const Json before = rig.store.get(QString::fromLatin1(storekeys::azanSettings));
        QVERIFY(!model.setPrayer(QStringLiteral("fajr"), false));
        QVERIFY(!model.setEnabled(false));
        // The city itself is valid, so the refusal can come only from the failed write.
        QVERIFY(!model.chooseCity({{"name", "مشهد"}, {"province", "خراسان رضوی"}, {"lat", 36.3}, {"lng", 59.6}}));
        // Three refused changes, three messages.
        QCOMPARE(messagesOf(messages), QStringList(3, kFailed));
        // The rows still show fajr ticked, so the page does not display a change that was never
        // stored.
        QVERIFY(model.rows()[0].toMap().value("ticked").toBool());
        QVERIFY(rig.controller->enabled());
        QCOMPARE(rig.store.get(QString::fromLatin1(storekeys::azanSettings)), before);

        rig.failWrites.clear();
        // Writes work again, yet this city is refused, because its latitude is text and not a
        // number.
        QVERIFY(!model.chooseCity({{"name", "جایی"}, {"province", "x"}, {"lat", "north"}, {"lng", 1}}));
        QVERIFY(model.setPrayer(QStringLiteral("fajr"), false));
        QVERIFY(!model.rows()[0].toMap().value("ticked").toBool());

        // Drops what the earlier steps said, so that the list below holds just the two answers of
        // the test azan.
        messages.clear();
        QVERIFY(model.testAzan());
        // The hook throws when an alarm is set, so the second test azan fails in the engine and
        // not in the store.
        rig.engine.afterSet = [](const AlarmRequest &) { throw Error(QStringLiteral("engine gone")); };
        QVERIFY(!model.testAzan());
        QCOMPARE(messagesOf(messages),
                 (QStringList{QStringLiteral("گوشی را قفل کن؛ ۱۰ ثانیه دیگر اذان پخش می\u200cشود 🕌"), kFailed}));
    }

    // Two downloads held, the older ending last: only the latest clears the bar and speaks, and it stays the
    // choice. A failure names its own Persian text, never the transport's.
    void overlappingDownloads()
    {
        Rig rig;
        FakeRingPlayer player;
        // The list is held too, so that loading() can be seen as true before the answer comes.
        HeldFuture<QList<MediaItem>> list;
        AzanSoundChoices choices({[&] { return list.start(); }, [&] { return rig.controller.get(); }, {}, &player});
        choices.load();
        QVERIFY(choices.loading());
        list.answer({{QStringLiteral("5"), QStringLiteral("اول"), QStringLiteral("https://cdn.example/5.mp3")},
                     {QStringLiteral("12"), QStringLiteral("دوم"), QStringLiteral("https://cdn.example/12.mp3")}});
        // The answer reaches the model through the event loop, so the test has to wait and not
        // check at once.
        QTRY_VERIFY(!choices.loading());
        QCOMPARE(choices.items().size(), 2);

        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        choices.select(QStringLiteral("5"));
        choices.select(QStringLiteral("12"));
        // The bar already belongs to the later tap, although the first download is still open.
        QCOMPARE(choices.downloadingId(), QStringLiteral("12"));
        rig.downloads[1].second.answer(QStringLiteral("/docs/sounds/azan/12.mp3"));
        QTRY_VERIFY(choices.downloadingId().isEmpty());
        QCOMPARE(messagesOf(messages), QStringList{QStringLiteral("صدای اذان انتخاب شد ✓")});
        choices.select(QStringLiteral("5")); // the user taps the first again; its download is still held
        // Ends the first request for "5" while a second one for the same id is running. Comparing
        // ids could not tell the two apart, so the model has to know which request an answer
        // belongs to.
        rig.downloads[0].second.answer(QStringLiteral("/docs/sounds/azan/5.mp3"));
        QTRY_COMPARE(rig.downloads.size(), 3);
        // Gives the overtaken answer time to arrive; the bar, the choice and the message count
        // must then be unchanged.
        QCoreApplication::processEvents();
        QCOMPARE(choices.downloadingId(), QStringLiteral("5"));
        QCOMPARE(rig.controller->soundId(), QStringLiteral("12"));
        QCOMPARE(messages.size(), 1);

        // The error text is technical and not Persian, so the user sees the general connection
        // text in its place. A message that is already Persian is shown as it stands, as the
        // failureText() check shows.
        rig.downloads[2].second.fail(Error(QStringLiteral("Connection refused by http://10.0.0.1:8080/media/5.mp3")));
        QTRY_VERIFY(choices.downloadingId().isEmpty());
        QCOMPARE(messagesOf(messages).constLast(), QStringLiteral("دانلود انجام نشد: خطا در ارتباط با سرور"));
        QCOMPARE(AzanSoundChoices::failureText(std::make_exception_ptr(Error(QStringLiteral("فایل خیلی بزرگ است")))),
                 QStringLiteral("فایل خیلی بزرگ است"));

        choices.select(QStringLiteral("built-in"));
        // Waits for the newest message, since the last one is still the failure until the choice
        // has been made.
        QTRY_COMPARE(messagesOf(messages).constLast(), QStringLiteral("صدای اذان انتخاب شد ✓"));
        QVERIFY(rig.controller->builtInSound());
        // Still three: the built-in recording starts no download.
        QCOMPARE(rig.downloads.size(), 3);
    }

    // A preview plays what the download would fetch, nothing else; a second tap stops it.
    void previews()
    {
        Rig rig;
        FakeRingPlayer player;
        HeldFuture<QList<MediaItem>> list;
        // Puts the server's address before a relative path; the model calls it for items whose url
        // is not complete.
        const auto resolve = [](const QString &path) { return QUrl(QStringLiteral("https://api.example") + path); };
        AzanSoundChoices choices({[&] { return list.start(); }, [&] { return rig.controller.get(); }, resolve, &player});
        choices.load();
        // Only the first two can be played. The "host" url starts with a slash like the relative
        // one, but its double slash names another server, so it must not be taken for a path.
        list.answer({{QStringLiteral("abs"), QStringLiteral("a"), QStringLiteral("https://cdn.example/a.mp3")},
                     {QStringLiteral("rel"), QStringLiteral("b"), QStringLiteral("/media/b.mp3")},
                     {QStringLiteral("file"), QStringLiteral("c"), QStringLiteral("file:///etc/passwd")},
                     {QStringLiteral("host"), QStringLiteral("d"), QStringLiteral("//evil.example/d.mp3")},
                     {QStringLiteral("ftp"), QStringLiteral("e"), QStringLiteral("ftp://cdn.example/e.mp3")}});
        QTRY_VERIFY(!choices.loading());
        QCOMPARE(choices.previewSource(QStringLiteral("built-in")), kDefaultAzanSound);
        QCOMPARE(choices.previewSource(QStringLiteral("abs")), QStringLiteral("https://cdn.example/a.mp3"));
        QCOMPARE(choices.previewSource(QStringLiteral("rel")), QStringLiteral("https://api.example/media/b.mp3"));
        // Refusal is an empty string. "device" and "unknown" are not in the list at all and get
        // the same answer as the urls of the wrong kind.
        for (const char *refused : {"file", "host", "ftp", "device", "unknown"})
            QCOMPARE(choices.previewSource(QString::fromLatin1(refused)), QString());

        choices.preview(QStringLiteral("abs"));
        QCOMPARE(choices.playingId(), QStringLiteral("abs"));
        choices.preview(QStringLiteral("built-in"));
        QCOMPARE(choices.playingId(), QStringLiteral("built-in"));
        // Starting the second preview ended the first, so only one sounds at a time.
        QCOMPARE(player.sounding.size(), 1);
        choices.preview(QStringLiteral("built-in"));
        QVERIFY(choices.playingId().isEmpty());
        QVERIFY(player.sounding.isEmpty());
        // Tapping an item without a playable source starts nothing, so the total stays at two
        // plays: "abs" and "built-in".
        choices.preview(QStringLiteral("file"));
        QVERIFY(choices.playingId().isEmpty());
        QCOMPARE(player.plays.size(), 2);
    }

    // Uses the real city table, so the checks are loose on size (more than 20 provinces) and exact
    // only for a city known to be in it.
    void cityPicker()
    {
        CityPickerModel model;
        model.load();
        QVERIFY(model.loaded());
        QVERIFY(!model.failed());
        QVERIFY(model.provinces().size() > 20);
        // Spaces alone do not count as a search, so the page stays on its province list.
        model.setQuery(QStringLiteral("   "));
        QVERIFY(!model.searching());
        model.setQuery(QStringLiteral("مشهد"));
        QVERIFY(model.searching());
        QVERIFY(!model.results().isEmpty());
        // The exact name has to come first among the results, because the next step takes the
        // first one as the current city.
        QCOMPARE(model.results().constFirst().toMap().value("name").toString(), QStringLiteral("مشهد"));
        model.setCurrent(model.results().constFirst().toMap());
        QVERIFY(model.isCurrent(QStringLiteral("مشهد"), model.current().value("province").toString()));
        // The name alone is not enough: the same city name under another province is a different
        // entry.
        QVERIFY(!model.isCurrent(QStringLiteral("مشهد"), QStringLiteral("تهران")));
        model.setQuery(QStringLiteral("zzzz"));
        QVERIFY(model.results().isEmpty());
    }

    // Gives the picker a file that ends in the middle of its JSON, so that parsing fails.
    void brokenCityTable()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cities.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"provinces\": [{\"name\": 3");
        // Closed before loading, so that the written bytes are really in the file when it is read.
        file.close();
        IranCities::setSourceForTesting(path);
        CityPickerModel model;
        model.load();
        // The source is shared by the whole process and is put back before the first check that
        // follows: a failing QVERIFY returns from the function at once and would leave the broken
        // path to later tests.
        IranCities::setSourceForTesting(IranCities::defaultSource());
        // loaded() means that the attempt is over, not that it worked, so a page has to ask
        // failed() as well.
        QVERIFY(model.loaded());
        QVERIFY(model.failed());
        QVERIFY(model.provinces().isEmpty());
        QCOMPARE(model.texts().value("tableFailed").toString(), QStringLiteral("فهرست شهرها باز نشد"));
    }
};

// As there is no GUI application, the tests here can use the models and signals but no windows.
QTEST_GUILESS_MAIN(TestAzanPages)
#include "tst_azan_pages.moc"
