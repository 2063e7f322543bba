/*
 * Drives AzanController through choices of city, prayer and recording, and checks what reaches the
 * store, the alarm engine and the old sound files. A Rig holds the controller on a real store and
 * scheduler, while FakeMedia keeps each download or pick open until the test answers it, so that
 * the test decides which request ends first. A choice goes from the controller to the media
 * service, back through a promise, then into the stored settings and the planned alarms. Tests
 * that count alarms call reschedule() and clear the recorder first, because building a Rig plans
 * nothing.
 */
#include "core/clock.h"
#include "core/errors.h"
#include "core/json.h"
#include "data/local/local_store.h"
#include "fake_alarm_services.h"
#include "future_wait.h"
#include "recording_alarm_engine.h"
#include "services/alarm/alarm_engine.h"
#include "services/azan_scheduler.h"
#include "services/prayer_calculator.h"
#include "state/azan/azan_controller.h"

#include <QPromise>
#include <QtTest>

#include <memory>

using namespace vorela;
using testing::FakeNotifier;
using testing::FakeRingPlayer;
using testing::RecordingAlarmEngine;
using PickedSound = AzanController::PickedSound;

namespace {

// Two different own files, so that a test can tell the replaced copy from the new one; the server
// paths below are named by recording id instead.
const QString kOwn1 = QStringLiteral("/docs/sounds/azan/device_1.mp3");
const QString kOwn2 = QStringLiteral("/docs/sounds/azan/device_2.mp3");
const QString kServer5 = QStringLiteral("/docs/sounds/azan/5.mp3");
const QString kServer12 = QStringLiteral("/docs/sounds/azan/12.mp3");
const QUrl kPicked = QUrl::fromLocalFile(QStringLiteral("/home/me/Music/my azan.mp3"));
// Belongs with kServer12: the tests answer this item's download with that path.
const MediaItem kItem12{QStringLiteral("12"), QStringLiteral("اذان استاد"), QStringLiteral("https://cdn.example/12.mp3")};

// Prayers and sound keep their defaults, which are fajr, dhuhr and maghrib with the built-in
// recording.
AzanSettings tehranOn()
{
    AzanSettings settings;
    settings.enabled = true;
    settings.city = azanTestCity();
    return settings;
}

// The media services of the controller, answering when the test says so.
struct FakeMedia
{
    // One recorded call of the download service, kept with the promise that will answer it. The
    // promise is shared because a QPromise can only be moved, while the list entry has to be
    // copyable.
    struct Download
    {
        MediaItem item;
        QString folder;
        std::function<void(double)> onProgress;
        std::shared_ptr<QPromise<QString>> promise;
    };
    // Keeps the stored path as it was at the moment of deletion, since looking afterwards could
    // not show which of the two steps came first.
    struct Deletion
    {
        QString path;
        Json storedPath; // the soundPath stored when the deletion came
    };

    // Set by Rig before the controller exists; the deletion service reads through it, so it must
    // not be null once a sound is replaced.
    const LocalStore *store = nullptr;
    QList<Download> downloads;
    QList<QUrl> pickedFiles;
    // Holds only the latest pick: a second call replaces the pointer, unlike downloads, which are
    // kept by index in the order they were asked for.
    std::shared_ptr<QPromise<std::optional<PickedSound>>> pick;
    QList<Deletion> deletions;

    // The three functions fill Services by position, so their order here must match its first
    // three members. They capture this object, which therefore has to stay in place and outlive
    // the controller that uses them.
    AzanController::Services services()
    {
        return {
            [this](const MediaItem &item, const QString &folder, std::function<void(double)> onProgress) {
                auto promise = std::make_shared<QPromise<QString>>();
                // Started before the future is handed out, so the caller sees a running operation
                // that stays unfinished until the test ends it.
                promise->start();
                downloads.append({item, folder, std::move(onProgress), promise});
                return promise->future();
            },
            [this](const QUrl &picked) {
                pickedFiles.append(picked);
                pick = std::make_shared<QPromise<std::optional<PickedSound>>>();
                pick->start();
                return pick->future();
            },
            [this](const QString &path) {
                // Reads the store during the call. Settings that are not an object give a null
                // Json, the same value that stands for a choice without a path.
                const Json stored = store->get(QString::fromLatin1(storekeys::azanSettings));
                deletions.append({path, stored.is_object() ? stored.at("soundPath") : Json()});
            },
        };
    }
    // In the order of the calls, so comparing with a list also catches a file deleted twice.
    QStringList deletedPaths() const
    {
        QStringList paths;
        for (const Deletion &d : deletions)
            paths.append(d.path);
        return paths;
    }
    // The index counts selectSound calls that reached the service, from 0. The result goes in
    // before finish(), because a finished promise takes no more results.
    void finishDownload(qsizetype index, const QString &path)
    {
        downloads[index].promise->addResult(path);
        downloads[index].promise->finish();
    }
    // An empty optional plays the user closing the picker without a file. The caller passes the
    // promise itself, normally the current pick.
    static void answer(const std::shared_ptr<QPromise<std::optional<PickedSound>>> &promise,
                       std::optional<PickedSound> picked)
    {
        promise->addResult(std::move(picked));
        promise->finish();
    }
    // Works for downloads and picks alike. The exception is stored as an Error, so the test can
    // catch that type again at the far end of the controller's future and compare its message.
    template<typename T>
    static void fail(const std::shared_ptr<QPromise<T>> &promise, const QString &message)
    {
        promise->setException(std::make_exception_ptr(Error(message)));
        promise->finish();
    }
};

// The controller over a real scheduler and engine (fake toasts and sounds), a store in a fresh folder, a clock
// fixed at 00:10 Iran time on 2025-03-21 and the fake media services.
struct Rig
{
    // Members are built from top to bottom and destroyed in reverse, so the order matters: the
    // folder exists before the store opens in it, and the controller goes before the media,
    // scheduler and store it was given.
    QTemporaryDir dir;
    // 20:40 UTC plus 3:30 is 00:10 the next day in Iran, so that day's first azan is still ahead
    // and the full plan can be set.
    ManualClock clock{QDateTime(QDate(2025, 3, 20), QTime(20, 40), Qt::UTC)};
    DesktopAlarmEngine desktop{clock, std::make_unique<FakeNotifier>(), std::make_unique<FakeRingPlayer>()};
    // Records the calls and passes them on to the desktop engine, so tests can count calls here
    // and look at the pending alarms there.
    RecordingAlarmEngine engine{desktop};
    LocalStore store{dir.path()};
    AzanScheduler scheduler{store, engine, clock, [] {}};
    FakeMedia media;
    std::unique_ptr<AzanController> controller;

    // The settings are written before the controller is built, which makes them its starting
    // state; without an argument the store has none and the defaults apply.
    explicit Rig(const std::optional<AzanSettings> &stored = std::nullopt)
    {
        store.init();
        if (stored)
            store.set(QString::fromLatin1(storekeys::azanSettings), stored->toJson());
        media.store = &store;
        controller = std::make_unique<AzanController>(store, scheduler, media.services());
    }

    Json storedSettings() const { return store.get(QString::fromLatin1(storekeys::azanSettings)); }
    // Counts the entries of the scheduler's stored id map; a key that is absent or not a map
    // counts as 0.
    size_t storedAzans() const
    {
        const Json map = store.get(QString::fromLatin1(storekeys::scheduledAzanIds));
        return map.is_object() ? map.size() : 0;
    }
    // Every pending azan rings with `sound`.
    bool allPendingUse(const QString &sound) const
    {
        // With nothing pending the loop finds no mismatch and the answer is true, so a caller that
        // needs alarms must make sure of them separately.
        for (const auto &entry : desktop.pendingAlarms()) {
            if (entry.second.soundPath != sound)
                return false;
        }
        return true;
    }
};

} // namespace

// Each test makes its own folder and store, so no test depends on what an earlier one left behind.
class TestAzanController : public QObject
{
    Q_OBJECT
private slots:
    // An absent record gives the defaults silently, while one that is present but unreadable gives
    // them with a warning; the last column keeps the two cases apart.
    void build_data()
    {
        QTest::addColumn<bool>("store");
        QTest::addColumn<QByteArray>("stored"); // JSON text
        QTest::addColumn<AzanSettings>("expected");
        QTest::addColumn<bool>("warns");
        AzanSettings own = tehranOn();
        // Not in the default order, so the row also shows that the order of the stored prayers is
        // kept.
        own.prayers = {Prayer::maghrib, Prayer::fajr};
        own.soundId = QStringLiteral("device");
        own.soundPath = kOwn1;
        QTest::newRow("nothing stored: the defaults") << false << QByteArray() << AzanSettings{} << false;
        QTest::newRow("stored settings") << true << QByteArray::fromStdString(own.toJson().dump()) << own << false;
        // One bad prayer voids the whole record: "enabled" is true in the text, yet the expected
        // settings are the plain defaults, with the azan off.
        QTest::newRow("unknown prayer: the defaults")
            << true << QByteArray(R"({"enabled":true,"prayers":["isha"]})") << AzanSettings{} << true;
        // Valid JSON, but a string where an object is needed, so it passes the parser and fails
        // only when the settings are read from it.
        QTest::newRow("not a map: the defaults") << true << QByteArray(R"("on")") << AzanSettings{} << true;
    }
    // Calls the static build() on a bare store, without scheduler or media, since reading the
    // settings needs neither.
    void build()
    {
        QFETCH(bool, store);
        QFETCH(QByteArray, stored);
        QFETCH(AzanSettings, expected);
        QFETCH(bool, warns);
        QTemporaryDir dir;
        LocalStore local(dir.path());
        local.init();
        const QString key = QString::fromLatin1(storekeys::azanSettings);
        if (store)
            local.set(key, Json::parse(stored.toStdString()));
        // Has to be announced before build() runs. Qt Test fails the row if the expected warning
        // never comes, so this also checks that it is given.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^AzanController: the stored settings cannot be read"));
        QCOMPARE(AzanController::build(local), expected);
        // What could not be read is left for a later version to read.
        if (store)
            QCOMPARE(local.get(key), Json::parse(stored.toStdString()));
    }

    // Follows one controller through city, prayers and the switch, comparing the store and the
    // engine after the changes. The counts build on each other, so a new step in the middle shifts
    // the numbers that follow.
    void changesAreStoredAndPlanned()
    {
        Rig rig;
        AzanController &c = *rig.controller;
        QSignalSpy changed(&c, &AzanController::settingsChanged);
        QVERIFY(!c.enabled());
        QCOMPARE(c.prayers(), (QStringList{"fajr", "dhuhr", "maghrib"}));
        QVERIFY(c.builtInSound());

        // Choosing a city switches the azan on.
        QVERIFY(c.setCity(azanTestCity()));
        QVERIFY(c.enabled() && c.active());
        QCOMPARE(c.cityName(), QStringLiteral("تهران"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(rig.storedSettings(), c.settings().toJson());
        // Three prayers with 15 alarms each make 45.
        QCOMPARE(rig.engine.sets.size(), 45);

        // Empties the recorder, so the counts below start from the prayer changes and leave out
        // the 45 just set.
        rig.engine.clear();
        QVERIFY(c.setPrayer(Prayer::dhuhr, false));
        QCOMPARE(c.prayers(), (QStringList{"fajr", "maghrib"}));
        // Taking one prayer out stops only its own 15 alarms; the other 30 stay as they are.
        QCOMPARE(rig.engine.stops.size(), 15);
        QVERIFY(c.setPrayer(QStringLiteral("dhuhr"), true));
        QCOMPARE(c.prayers(), (QStringList{"fajr", "maghrib", "dhuhr"})); // a new member goes to the end
        // The recorder was not cleared after the removal, so exactly 15 also shows that taking
        // dhuhr out set nothing and that putting it back left the other two prayers alone.
        QCOMPARE(rig.engine.sets.size(), 15);
        // An unknown name is refused with false and sends no signal.
        QVERIFY(!c.setPrayer(QStringLiteral("isha"), true));
        // One for the city, one for dhuhr off and one for dhuhr on.
        QCOMPARE(changed.size(), 3);

        QVERIFY(c.setEnabled(false));
        QVERIFY(!c.active());
        QCOMPARE(rig.storedSettings(), c.settings().toJson());
        // Switching off has to empty both sides, the engine's pending alarms and the stored id
        // map, or the two would disagree about what is planned.
        QVERIFY(rig.desktop.pendingAlarms().isEmpty());
        QCOMPARE(rig.storedAzans(), size_t(0));

        // Reopening reads what was stored.
        QCOMPARE(AzanController::build(rig.store), c.settings());
    }

    // The deleted column carries the rule: only a copy of the user's own file, stored with the id
    // "device", goes when it is replaced. Downloaded recordings stay on disk.
    void soundChoices_data()
    {
        QTest::addColumn<std::optional<QString>>("startId");
        QTest::addColumn<std::optional<QString>>("startPath");
        QTest::addColumn<QString>("choice"); // "server", "own" or "built-in"
        QTest::addColumn<QString>("answer"); // the path the download or the pick answers
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<std::optional<QString>>("finalId");
        using S = std::optional<QString>;
        const S device(QStringLiteral("device"));
        QTest::newRow("server after own file") << device << S(kOwn1) << "server" << kServer12 << QStringList{kOwn1}
                                               << S(QStringLiteral("12"));
        QTest::newRow("own after own file") << device << S(kOwn1) << "own" << kOwn2 << QStringList{kOwn1} << device;
        // Nothing may be deleted here, because the old path and the new one are the same file and
        // removing it would take away the recording just chosen.
        QTest::newRow("the same own path again") << device << S(kOwn1) << "own" << kOwn1 << QStringList{} << device;
        QTest::newRow("built-in after own file")
            << device << S(kOwn1) << "built-in" << QString() << QStringList{kOwn1} << S();
        // 5.mp3 is no longer the choice, yet it is not in the deleted list, since it came from the
        // server.
        QTest::newRow("server after server") << S(QStringLiteral("5")) << S(kServer5) << "server" << kServer12
                                             << QStringList{} << S(QStringLiteral("12"));
        QTest::newRow("own after built-in") << S() << S() << "own" << kOwn2 << QStringList{} << device;
    }
    // Runs one choice from a given start and then makes the same checks for all three kinds:
    // settings, store, deletions and alarms.
    void soundChoices()
    {
        QFETCH(std::optional<QString>, startId);
        QFETCH(std::optional<QString>, startPath);
        QFETCH(QString, choice);
        QFETCH(QString, answer);
        QFETCH(QStringList, deleted);
        QFETCH(std::optional<QString>, finalId);
        AzanSettings start = tehranOn();
        start.soundId = startId;
        start.soundPath = startPath;
        Rig rig(start);
        // Plans the 45 alarms with the starting sound, then clears the recorder, so what is
        // counted later comes from the choice alone.
        rig.controller->reschedule();
        rig.engine.clear();
        AzanController &c = *rig.controller;

        if (choice == "server") {
            double progress = -1;
            QFuture<bool> done = c.selectSound(kItem12, [&](double p) { progress = p; });
            QCOMPARE(rig.media.downloads.size(), 1);
            // Recordings are kept apart from the alarm sounds, which download into "sounds" by id too.
            QCOMPARE(rig.media.downloads[0].folder, QStringLiteral("sounds/azan"));
            QCOMPARE(rig.media.downloads[0].item, kItem12);
            // The controller has to pass the caller's progress function on to the service; calling
            // the recorded one here must change the local variable.
            rig.media.downloads[0].onProgress(0.5);
            QCOMPARE(progress, 0.5);
            // Progress is not an end: the choice stays open until the file's path arrives.
            QVERIFY(!done.isFinished());
            rig.media.finishDownload(0, answer);
            test::resultOf(done);
            QCOMPARE(c.soundTitle(), kItem12.title);
        } else if (choice == "own") {
            QFuture<bool> done = c.selectSoundFromDevice(kPicked);
            QCOMPARE(rig.media.pickedFiles, QList<QUrl>{kPicked});
            FakeMedia::answer(rig.media.pick, PickedSound{answer, QStringLiteral("اذان من")});
            QVERIFY(test::resultOf(done));
            QVERIFY(c.ownSound());
            QCOMPARE(c.soundTitle(), QStringLiteral("اذان من"));
        } else {
            // No item means the built-in recording, which needs no download.
            test::resultOf(c.selectSound(std::nullopt));
            QVERIFY(c.builtInSound());
            QVERIFY(rig.media.downloads.isEmpty());
        }

        QCOMPARE(c.settings().soundId, finalId);
        // The built-in row answers with an empty string, which stands for no stored path at all.
        const std::optional<QString> finalPath = answer.isEmpty() ? std::nullopt : std::optional<QString>(answer);
        QCOMPARE(c.settings().soundPath, finalPath);
        QCOMPARE(rig.storedSettings(), c.settings().toJson());
        QCOMPARE(rig.media.deletedPaths(), deleted);
        // The old copy goes only once the new choice is stored.
        for (const FakeMedia::Deletion &deletion : rig.media.deletions)
            QCOMPARE(deletion.storedPath, finalPath ? Json(finalPath->toStdString()) : Json());
        // Every azan is set again with the new recording (unless it is the same file).
        QCOMPARE(rig.engine.sets.size(), answer == startPath.value_or(QString()) ? 0 : 45);
        // For the same path again no alarm was set anew, but the 45 from reschedule() still carry
        // that path. soundPathOf() also covers the built-in choice, whose soundPath is empty.
        QVERIFY(rig.allPendingUse(AzanScheduler::soundPathOf(c.settings())));
    }

    // A broken download, a broken pick and a cancelled pick must all leave things as they were,
    // but only the first two are errors.
    void failedChoicesChangeNothing_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("failure"); // empty: the picker was cancelled
        QTest::newRow("download fails") << "server" << QStringLiteral("اتصال به اینترنت برقرار نیست");
        QTest::newRow("pick fails") << "own" << QStringLiteral("حجم فایل صوتی باید کمتر از ۳۰ مگابایت باشد");
        QTest::newRow("pick cancelled") << "own" << QString();
    }
    void failedChoicesChangeNothing()
    {
        QFETCH(QString, choice);
        QFETCH(QString, failure);
        AzanSettings start = tehranOn();
        // Starts from an own file, because that is the kind that gets deleted on replacement; a
        // deletion made too early would show up here.
        start.soundId = QStringLiteral("device");
        start.soundPath = kOwn1;
        Rig rig(start);
        rig.controller->reschedule();
        rig.engine.clear();
        AzanController &c = *rig.controller;
        QSignalSpy changed(&c, &AzanController::settingsChanged);

        if (choice == "server") {
            QFuture<bool> done = c.selectSound(kItem12);
            FakeMedia::fail(rig.media.downloads[0].promise, failure);
            // The failure comes out of the controller's future with its message unchanged, so the
            // page can show the service's own text.
            const std::optional<Error> error = test::failureOf<Error>(done);
            QVERIFY(error);
            QCOMPARE(error->message(), failure);
        } else {
            QFuture<bool> done = c.selectSoundFromDevice(kPicked);
            if (failure.isEmpty()) {
                FakeMedia::answer(rig.media.pick, std::nullopt);
                // A cancelled picker ends normally with false, so callers must look at the result
                // and not only for an exception.
                QCOMPARE(test::resultOf(done), false);
            } else {
                FakeMedia::fail(rig.media.pick, failure);
                const std::optional<Error> error = test::failureOf<Error>(done);
                QVERIFY(error);
                QCOMPARE(error->message(), failure);
            }
        }
        // Memory, store, signal, files and alarms are checked one by one, since a half-made change
        // could show in just one of them.
        QCOMPARE(c.settings(), start);
        QCOMPARE(rig.storedSettings(), start.toJson());
        QCOMPARE(changed.size(), 0);
        QVERIFY(rig.media.deletions.isEmpty());
        QVERIFY(rig.engine.sets.isEmpty());
    }

    // The user taps one recording, then another: whichever download ends last, the last tap is the choice.
    void latestChoiceWins()
    {
        Rig rig(tehranOn());
        AzanController &c = *rig.controller;
        const MediaItem item5{QStringLiteral("5"), QStringLiteral("اول"), QStringLiteral("https://cdn.example/5.mp3")};
        QFuture<bool> first = c.selectSound(item5);
        QFuture<bool> second = c.selectSound(kItem12);
        // Index 1 is the second tap; it ends first here, and the older download ends after it.
        rig.media.finishDownload(1, kServer12);
        QVERIFY(test::resultOf(second));
        rig.media.finishDownload(0, kServer5);
        QVERIFY(!test::resultOf(first)); // overtaken: told so, so that the page stays silent
        QCOMPARE(c.soundId(), QStringLiteral("12"));
        QCOMPARE(c.soundPath(), kServer12);

        // An own file picked while a download runs is the later choice.
        QFuture<bool> download = c.selectSound(item5);
        QFuture<bool> pick = c.selectSoundFromDevice(kPicked);
        FakeMedia::answer(rig.media.pick, PickedSound{kOwn1, QStringLiteral("اذان من")});
        QVERIFY(test::resultOf(pick));
        // Index 2, because the two downloads from the first half already hold 0 and 1. It ends
        // after the pick and must not replace the own file.
        rig.media.finishDownload(2, kServer5);
        QVERIFY(!test::resultOf(download));
        QVERIFY(c.ownSound());
        QCOMPARE(c.soundPath(), kOwn1);
        QCOMPARE(rig.storedSettings(), c.settings().toJson());
    }

    // The session gate drops the controller when the signed-in status changes; a download that ends after
    // that must not write the old account's choice into the new account's store or set its azans.
    void downloadEndingAfterTheControllerIsGone()
    {
        Rig rig(tehranOn());
        QFuture<bool> done = rig.controller->selectSound(kItem12);
        // Destroys the controller while its download is still open. The promise belongs to
        // FakeMedia, so it can be finished afterwards.
        rig.controller.reset();
        rig.media.finishDownload(0, kServer12);
        QVERIFY(test::waitFor(done));
        // The caller's future ends as cancelled, with neither a value nor an error, so code
        // waiting for it is not left hanging.
        QVERIFY(done.isCanceled());
        // Lets queued calls run before the checks, so a late write or alarm would be seen.
        QCoreApplication::processEvents();
        QCOMPARE(rig.storedSettings(), tehranOn().toJson());
        QVERIFY(rig.engine.sets.isEmpty());
    }
};

// Runs with a QCoreApplication and no GUI. The moc include below is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestAzanController)
#include "tst_azan_controller.moc"
