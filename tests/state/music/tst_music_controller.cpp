// The background music's settings record and its controller over a real store and scripted media: reading a
// record of any shape, the six keys written, the record written before the replaced own copy goes, a failed
// write that keeps everything named, the latest choice winning over a late download, and a choice that ends
// after sign-out dropped.
#include "state/music/music_controller.h"

#include "future_wait.h"
#include "media_choice_rig.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace vorela;

namespace {

// Downloads, writes and deletions add their lines to one log, so a test can compare the order
// across services and not just the calls. Picks add no line. Picks and downloads stay open until
// the test answers them by index, which lets two choices overlap.
struct Rig : testing::MediaChoiceRig
{
    bool failNextWrite = false; // logs "write <path>" for each record written
    std::unique_ptr<MusicController> controller;

    Rig() { make(); }
    // A test that puts a record into the store calls this again, so that a new controller starts
    // from that record. The services hold a pointer to this rig, so the rig must stay where it was
    // built.
    void make()
    {
        MusicController::Services services;
        services.download = [this](const MediaItem &item, std::function<void(double)>) { return download(item); };
        services.pickSound = [this](const QUrl &) { return pick(); };
        services.deleteCopy = [this](const QString &path) { deleteCopy(path); };
        // The failure is thrown before the log line and before the store is touched, so a refused
        // write leaves no trace in either. The exchange clears the flag, so one write fails and
        // the next succeeds. The path is logged as JSON, hence the quotes in the expected "write"
        // lines.
        services.write = [this](const Json &value) {
            if (std::exchange(failNextWrite, false))
                throw Error(QStringLiteral("disk full"));
            log << "write " + QString::fromStdString(value.value("path", Json()).dump());
            store.set(QStringLiteral("music_settings"), value);
        };
        controller = std::make_unique<MusicController>(store, services);
    }
    // Reads the record back from the store and not from the controller, so a test can tell what
    // was saved from what is held in memory.
    MusicSettings stored() const { return MusicSettings::read(store); }
};

// The file need not exist: the pick service above ignores the URL and the test supplies the copy.
const QUrl kPicked = QUrl::fromLocalFile(QStringLiteral("/home/someone/song.mp3"));
const MediaItem kRain{QStringLiteral("m1"), QStringLiteral("باران"), QStringLiteral("http://x/files/rain.mp3")};

} // namespace

class TestMusicController : public QObject
{
    Q_OBJECT
private slots:
    // Each field falls back by itself: a bad value gives that field its default and leaves its
    // neighbours as stored. A record that is not a map gives every default: off, no source, no
    // path, volume 0.5.
    void readsAnyStoredShape_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("volume");

        QTest::newRow("absent") << "" << false << "" << "" << 0.5;
        QTest::newRow("not a map") << "[1,2]" << false << "" << "" << 0.5;
        QTest::newRow("text instead of a map") << "\"on\"" << false << "" << "" << 0.5;
        // The whole number 1 must read as the volume 1.0; a reader that accepted floating-point
        // JSON numbers alone would fall back to 0.5.
        QTest::newRow("integer volume") << R"({"enabled":true,"path":"/m/a.mp3","volume":1})" << true << ""
                                        << "/m/a.mp3" << 1.0;
        QTest::newRow("no volume") << R"({"enabled":true})" << true << "" << "" << 0.5;
        QTest::newRow("unknown source") << R"({"source":"cloud","volume":0.3})" << false << "" << "" << 0.3;
        QTest::newRow("device source") << R"({"source":"device","path":"/m/d.mp3"})" << false << "device"
                                       << "/m/d.mp3" << 0.5;
        // The number 1 does not count as true and a text volume gives 0.5, yet the path in the
        // same record survives.
        QTest::newRow("text volume, number enabled") << R"({"enabled":1,"volume":"loud","path":"/m/a.mp3"})"
                                                     << false << "" << "/m/a.mp3" << 0.5;
        // A number out of range is pulled to the nearer end, 7.5 to 1.0 and -2 to 0.0, unlike a
        // value of the wrong kind, which gives 0.5.
        QTest::newRow("volume above range") << R"({"volume":7.5})" << false << "" << "" << 1.0;
        QTest::newRow("volume below range") << R"({"volume":-2})" << false << "" << "" << 0.0;
        QTest::newRow("path of the wrong kind") << R"({"enabled":true,"path":42})" << true << "" << "" << 0.5;
    }
    void readsAnyStoredShape()
    {
        QFETCH(QString, stored);
        QFETCH(bool, enabled);
        QFETCH(QString, source);
        QFETCH(QString, path);
        QFETCH(double, volume);
        Rig rig;
        // An empty column leaves the store without a record, since an empty text is not valid JSON
        // and parsing it would throw.
        if (!stored.isEmpty())
            rig.store.set(QStringLiteral("music_settings"), Json::parse(stored.toStdString()));
        rig.make();
        const MusicController &c = *rig.controller;
        QCOMPARE(c.enabled(), enabled);
        QCOMPARE(c.sourceName(), source);
        QCOMPARE(c.path(), path);
        QCOMPARE(c.volume(), volume);
        // Being enabled is not enough to be on: the "no volume" row is enabled but has no path, so
        // it must read as not on.
        QCOMPARE(c.isOn(), enabled && !path.isEmpty());
    }

    void notFiniteVolumeReadsHalf()
    {
        // The record is built in memory because JSON text has no form for infinity or NaN.
        // Clamping alone would turn infinity into 1.0, so 0.5 shows that such values are refused
        // before the range is applied.
        Json record = Json::object();
        record["volume"] = std::numeric_limits<double>::infinity();
        QCOMPARE(MusicSettings::fromJson(record).volume, 0.5);
        record["volume"] = std::nan("");
        QCOMPARE(MusicSettings::fromJson(record).volume, 0.5);
    }

    void writesExactlySixKeysAndClampsTheVolume()
    {
        Rig rig;
        rig.controller->setEnabled(true); // no track yet: stored on, still not playing
        QVERIFY(rig.stored().enabled);
        QVERIFY(!rig.controller->isOn());
        rig.controller->setVolume(1.3);
        QCOMPARE(rig.stored().volume, 1.0);
        rig.controller->setVolume(-0.2);
        QCOMPARE(rig.stored().volume, 0.0);

        // The raw record is checked here, because the settings reader fills in defaults and would
        // hide a missing key or a number of the wrong kind.
        const Json record = rig.store.get(QStringLiteral("music_settings"));
        QCOMPARE(record.size(), size_t(6));
        for (const char *key : {"enabled", "source", "trackId", "title", "path", "volume"})
            QVERIFY2(record.contains(key), key);
        // The volume is 0.0 by now and must still be stored as a floating-point number, not as the
        // integer 0. A source not yet chosen is stored as null, with its key present.
        QVERIFY(record["volume"].is_number_float());
        QVERIFY(record["source"].is_null());
    }

    // Own file, then a service track: the record is written before the own copy goes; choosing a track turns
    // the music on and keeps the volume.
    void theRecordIsWrittenBeforeTheOwnCopyGoes()
    {
        Rig rig;
        rig.controller->setVolume(0.2);
        rig.controller->setEnabled(false);
        // Empties the log of the writes made by the volume and the switch, so the next comparison
        // starts with the pick.
        rig.take();
        QFuture<bool> own = rig.controller->selectFromDevice(kPicked);
        rig.picks[0].answer(DeviceFile{QStringLiteral("/m/device_1.mp3"), QStringLiteral("song")});
        QVERIFY(test::resultOf(own));
        // No copy was chosen before, so there is a write and no deletion.
        QCOMPARE(rig.take(), QStringList{"write \"/m/device_1.mp3\""});
        QVERIFY(rig.controller->isOn());
        QCOMPARE(rig.controller->volume(), 0.2);
        QCOMPARE(rig.controller->title(), QStringLiteral("song"));

        QFuture<bool> track = rig.controller->selectTrack(kRain);
        rig.downloads[0].answer(QStringLiteral("/m/m1.mp3"));
        QVERIFY(test::resultOf(track));
        // Were the deletion first, a failure between the two steps would leave a stored record
        // that names a file already gone.
        QCOMPARE(rig.take(), (QStringList{"download m1", "write \"/m/m1.mp3\"", "delete /m/device_1.mp3"}));
        QCOMPARE(rig.stored().trackId, std::optional<QString>(QStringLiteral("m1")));
        QCOMPARE(rig.controller->sourceName(), QStringLiteral("server"));
    }

    // A failed write keeps the old own copy chosen and deletes only the fresh one; a failed download changes
    // nothing.
    void failuresKeepTheChosenCopy()
    {
        Rig rig;
        QFuture<bool> own = rig.controller->selectFromDevice(kPicked);
        rig.picks[0].answer(DeviceFile{QStringLiteral("/m/device_1.mp3"), QStringLiteral("one")});
        QVERIFY(test::resultOf(own));
        rig.take();

        rig.failNextWrite = true;
        QFuture<bool> second = rig.controller->selectFromDevice(kPicked);
        rig.picks[1].answer(DeviceFile{QStringLiteral("/m/device_2.mp3"), QStringLiteral("two")});
        // The wait lets the choice finish; waitForFinished then throws the stored exception again,
        // where the macro can catch it.
        QVERIFY(test::waitFor(second));
        QVERIFY_THROWS_EXCEPTION(Error, second.waitForFinished());
        // The refused write logs nothing. The new copy is named by no record, so it is deleted,
        // while device_1 stays both in memory and in the store.
        QCOMPARE(rig.take(), QStringList{"delete /m/device_2.mp3"});
        QCOMPARE(rig.controller->path(), QStringLiteral("/m/device_1.mp3"));
        QCOMPARE(rig.stored().path, std::optional<QString>(QStringLiteral("/m/device_1.mp3")));

        rig.failNextWrite = true;
        QFuture<bool> track = rig.controller->selectTrack(kRain);
        rig.downloads[0].answer(QStringLiteral("/m/m1.mp3"));
        QVERIFY(test::waitFor(track));
        QVERIFY_THROWS_EXCEPTION(Error, track.waitForFinished());
        // A downloaded file is not deleted after the failed write, unlike a fresh device copy, and
        // the device copy in use is left alone too.
        QCOMPARE(rig.take(), QStringList{"download m1"});
        QCOMPARE(rig.controller->path(), QStringLiteral("/m/device_1.mp3"));

        // Asking for the same item again starts a second download, at index 1. It fails before
        // anything is written, so the log holds just its start.
        QFuture<bool> failed = rig.controller->selectTrack(kRain);
        rig.downloads[1].fail(Error(QStringLiteral("offline")));
        QVERIFY(test::waitFor(failed));
        QVERIFY_THROWS_EXCEPTION(Error, failed.waitForFinished());
        QCOMPARE(rig.take(), QStringList{"download m1"});
        QCOMPARE(rig.controller->sourceName(), QStringLiteral("device"));
    }

    // A download held while an own file is picked: the pick, made later, wins; the late download is kept as a
    // cache and deletes nothing.
    void theLaterChoiceWins()
    {
        Rig rig;
        QFuture<bool> track = rig.controller->selectTrack(kRain);
        // The order of the calls decides which choice is the latest, not the order in which they
        // end. Here the pick starts second and ends first.
        QFuture<bool> own = rig.controller->selectFromDevice(kPicked);
        rig.picks[0].answer(DeviceFile{QStringLiteral("/m/device_1.mp3"), QStringLiteral("mine")});
        QVERIFY(test::resultOf(own));
        rig.downloads[0].answer(QStringLiteral("/m/m1.mp3"));
        // The superseded download answers false, so its screen says nothing of it.
        QVERIFY(!test::resultOf(track));
        QCOMPARE(rig.take(), (QStringList{"download m1", "write \"/m/device_1.mp3\""}));
        QCOMPARE(rig.controller->path(), QStringLiteral("/m/device_1.mp3"));

        // And the other way round: a copy that ends after a later download is deleted, unchosen.
        QFuture<bool> late = rig.controller->selectFromDevice(kPicked);
        QFuture<bool> again = rig.controller->selectTrack(kRain);
        rig.downloads[1].answer(QStringLiteral("/m/m1.mp3"));
        QVERIFY(test::resultOf(again));
        rig.picks[1].answer(DeviceFile{QStringLiteral("/m/device_2.mp3"), QStringLiteral("late")});
        QVERIFY(!test::resultOf(late));
        // The track's write comes first, then the copy it replaced goes. The late pick finds
        // itself superseded, so its own copy device_2 is deleted without a write.
        QCOMPARE(rig.take(), (QStringList{"download m1", "write \"/m/m1.mp3\"", "delete /m/device_1.mp3",
                                          "delete /m/device_2.mp3"}));
        QCOMPARE(rig.controller->trackId(), QStringLiteral("m1"));
    }

    void aChoiceEndingAfterSignOutIsDropped()
    {
        Rig rig;
        QFuture<bool> track = rig.controller->selectTrack(kRain);
        QFuture<bool> own = rig.controller->selectFromDevice(kPicked);
        // Clearing the store stands for sign-out, with both choices still open.
        rig.store.clearAll();
        rig.downloads[0].answer(QStringLiteral("/m/m1.mp3"));
        rig.picks[0].answer(DeviceFile{QStringLiteral("/m/device_1.mp3"), QStringLiteral("mine")});
        QVERIFY(!test::resultOf(track));
        QVERIFY(!test::resultOf(own));
        // Both choices answer false without throwing. The device copy is deleted and the
        // downloaded file is kept, and no write may bring back a record in the cleared store.
        QCOMPARE(rig.take(), (QStringList{"download m1", "delete /m/device_1.mp3"}));
        QVERIFY(rig.store.get(QStringLiteral("music_settings")).is_null());
    }

    void aPickThatIsNotALocalFileChangesNothing()
    {
        Rig rig;
        // A web address is turned down before the pick service is called, so no copy is started
        // and nothing is logged.
        QVERIFY(!test::resultOf(rig.controller->selectFromDevice(QUrl(QStringLiteral("https://x/a.mp3")))));
        QVERIFY(rig.picks.isEmpty());
        QVERIFY(rig.take().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMusicController)
#include "tst_music_controller.moc"
