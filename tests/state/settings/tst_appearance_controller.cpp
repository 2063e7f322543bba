// The appearance controller over a real store and scripted media: the six keys for each kind of choice, the new
// keys written before the old copy goes, a failed write that keeps everything named, the latest choice winning,
// and alarms set again only for a new sound.
#include "state/settings/appearance_controller.h"

#include "data/api/api_errors.h"
#include "data/repositories/content_repository.h"

#include "client_rig.h"
#include "future_wait.h"
#include "huge_png.h"
#include "media_choice_rig.h"
#include "test_http_server.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QtTest>

using namespace vorela;

namespace {

QByteArray noisyPng(int side);

struct Rig : testing::MediaChoiceRig
{
    QString failWriteOf; // the key whose write fails next
    bool holdFetches = false; // service pictures wait in `fetches` instead of answering a small picture at once
    QList<testing::HeldFuture<QByteArray>> fetches;
    std::unique_ptr<AppearanceController> controller;

    Rig() { make(); }
    void make()
    {
        AppearanceController::Services services;
        services.downloadSound = [this](const MediaItem &item, std::function<void(double)>) { return download(item); };
        services.pickWallpaper = services.pickSound = [this](const QUrl &) { return pick(); };
        services.fetchPicture = [this](const QUrl &address, qint64) {
            if (!holdFetches)
                return QtFuture::makeReadyFuture(noisyPng(8));
            log << "fetch " + address.toString();
            fetches.append(testing::HeldFuture<QByteArray>());
            return fetches.last().start();
        };
        services.deleteCopy = [this](const QString &path) { deleteCopy(path); };
        services.rescheduleReminders = [this] {
            log << "reschedule sound=" + QString::fromStdString(store.get("sound_path").dump());
            return QtFuture::makeReadyFuture();
        };
        services.write = [this](const QString &key, const Json &value) {
            if (key == failWriteOf) {
                failWriteOf.clear();
                throw Error(QStringLiteral("disk full"));
            }
            log << "write " + key + "=" + QString::fromStdString(value.dump());
            store.set(key, value);
        };
        controller = std::make_unique<AppearanceController>(store, services);
    }
    QString key(const char *name) const { return QString::fromStdString(store.get(name).dump()); }
};

const QUrl kPicked = QUrl::fromLocalFile(QStringLiteral("/home/someone/song.mp3"));
const MediaItem kRain{QStringLiteral("s1"), QStringLiteral("باران"), QStringLiteral("http://x/files/rain.mp3")};
const MediaItem kBirds{QStringLiteral("s2"), QStringLiteral("پرنده"), QStringLiteral("http://x/files/birds.mp3")};
const MediaItem kSea{QStringLiteral("b1"), QStringLiteral("دریا"), QStringLiteral("http://x/files/sea.jpg")};

QByteArray noisyPng(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, noise.generate());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace

class TestAppearanceController : public QObject
{
    Q_OBJECT
private slots:
    // Own sound, then another own sound, then a service sound, then the built-in one: each stores its three
    // keys first, then deletes the copy it replaced, then sets the alarms again with the new path.
    void writesComeBeforeTheDeleteOfTheOldCopy()
    {
        Rig rig;
        QFuture<bool> first = rig.controller->selectSoundFromDevice(kPicked);
        rig.picks[0].answer(DeviceFile{"/docs/sounds/device_1.mp3", "song"});
        QVERIFY(test::resultOf(first));
        QCOMPARE(rig.take(), (QStringList{R"(write sound_id="device")", R"(write sound_path="/docs/sounds/device_1.mp3")",
                                          R"(write sound_title="song")", R"(reschedule sound="/docs/sounds/device_1.mp3")"}));

        QFuture<bool> second = rig.controller->selectSoundFromDevice(kPicked);
        rig.picks[1].answer(DeviceFile{"/docs/sounds/device_2.mp3", "song 2"});
        QVERIFY(test::resultOf(second));
        QCOMPARE(rig.take(), (QStringList{R"(write sound_id="device")", R"(write sound_path="/docs/sounds/device_2.mp3")",
                                          R"(write sound_title="song 2")", "delete /docs/sounds/device_1.mp3",
                                          R"(reschedule sound="/docs/sounds/device_2.mp3")"}));

        QFuture<void> service = rig.controller->selectSound(kRain);
        rig.downloads[0].answer("/docs/sounds/s1.mp3");
        test::resultOf(service);
        QCOMPARE(rig.take(), (QStringList{"download s1", R"(write sound_id="s1")", R"(write sound_path="/docs/sounds/s1.mp3")",
                                          "write sound_title=null", "delete /docs/sounds/device_2.mp3",
                                          R"(reschedule sound="/docs/sounds/s1.mp3")"}));
        QCOMPARE(rig.key("sound_title"), "null");

        test::resultOf(rig.controller->selectSound(std::nullopt));
        // A downloaded sound is kept (no delete); the alarms go back to the built-in sound (no key).
        QCOMPARE(rig.take(), (QStringList{"write sound_id=null", "write sound_path=null", "write sound_title=null",
                                          "reschedule sound=null"}));
        QVERIFY(rig.controller->builtInSound());
    }

    // A write that fails leaves the stored choice naming a file that is still there: the old copy is not deleted,
    // the keys already written are put back, the fresh copy is removed and the state stays.
    void failedWriteKeepsTheOldCopy()
    {
        Rig rig;
        QFuture<bool> first = rig.controller->selectSoundFromDevice(kPicked);
        rig.picks[0].answer(DeviceFile{"/docs/sounds/device_1.mp3", "song"});
        QVERIFY(test::resultOf(first));
        rig.take();

        rig.failWriteOf = "sound_path";
        QFuture<bool> second = rig.controller->selectSoundFromDevice(kPicked);
        rig.picks[1].answer(DeviceFile{"/docs/sounds/device_2.mp3", "song 2"});
        const std::optional<Error> error = test::failureOf<Error>(second);
        QVERIFY(error);
        QCOMPARE(error->message(), "disk full");
        QCOMPARE(rig.take(), (QStringList{R"(write sound_id="device")", R"(write sound_id="device")",
                                          "delete /docs/sounds/device_2.mp3"}));
        QCOMPARE(rig.key("sound_path"), R"("/docs/sounds/device_1.mp3")");
        QCOMPARE(rig.controller->soundPath(), "/docs/sounds/device_1.mp3");

        // The same for the background.
        QFuture<bool> picture = rig.controller->selectBackgroundFromDevice(kPicked);
        rig.picks[2].answer(DeviceFile{"/docs/backgrounds/device_3.jpg", "sea"});
        QVERIFY(test::resultOf(picture));
        rig.take();
        rig.failWriteOf = "background_url";
        QVERIFY(test::failureOf<Error>(rig.controller->selectBackground(kSea)));
        QCOMPARE(rig.take(), (QStringList{R"(write background_id="b1")", R"(write background_id="device")"}));
        QCOMPARE(rig.controller->backgroundSource(), QUrl::fromLocalFile("/docs/backgrounds/device_3.jpg"));
    }

    // Two quick choices: the later one decides, whichever download ends last. A superseded download is kept as
    // a cache; a superseded own copy is deleted; the kept copy is never touched.
    void latestChoiceWins()
    {
        Rig rig;
        QFuture<void> rain = rig.controller->selectSound(kRain);
        QFuture<void> birds = rig.controller->selectSound(kBirds);
        rig.downloads[1].answer("/docs/sounds/s2.mp3");
        test::resultOf(birds);
        rig.downloads[0].answer("/docs/sounds/s1.mp3");
        test::resultOf(rain);
        QCOMPARE(rig.controller->soundId(), "s2");
        QCOMPARE(rig.key("sound_path"), R"("/docs/sounds/s2.mp3")");

        // An own file picked, then a service sound chosen while the copy is still being made.
        QFuture<bool> own = rig.controller->selectSoundFromDevice(kPicked);
        QFuture<void> again = rig.controller->selectSound(kRain);
        rig.downloads[2].answer("/docs/sounds/s1.mp3");
        test::resultOf(again);
        rig.take();
        rig.picks[0].answer(DeviceFile{"/docs/sounds/device_9.mp3", "late"});
        QCOMPARE(test::resultOf(own), false);
        QCOMPARE(rig.take(), QStringList{"delete /docs/sounds/device_9.mp3"});
        QCOMPARE(rig.controller->soundId(), "s1");

        // A service sound chosen, then an own file: the download ending later changes nothing.
        QFuture<void> late = rig.controller->selectSound(kBirds);
        QFuture<bool> mine = rig.controller->selectSoundFromDevice(kPicked);
        rig.picks[1].answer(DeviceFile{"/docs/sounds/device_10.mp3", "mine"});
        QVERIFY(test::resultOf(mine));
        rig.take();
        rig.downloads[3].answer("/docs/sounds/s2.mp3");
        test::resultOf(late);
        QCOMPARE(rig.take(), QStringList());
        QVERIFY(rig.controller->ownSound());
        QCOMPARE(rig.controller->soundPath(), "/docs/sounds/device_10.mp3");
    }

    void failedDownloadChangesNothing()
    {
        Rig rig;
        QFuture<bool> own = rig.controller->selectSoundFromDevice(kPicked);
        rig.picks[0].answer(DeviceFile{"/docs/sounds/device_1.mp3", "song"});
        test::resultOf(own);
        rig.take();
        QFuture<void> rain = rig.controller->selectSound(kRain);
        rig.downloads[0].fail(Error("no connection"));
        QVERIFY(test::failureOf<Error>(rain));
        QCOMPARE(rig.take(), QStringList{"download s1"});
        QCOMPARE(rig.controller->soundPath(), "/docs/sounds/device_1.mp3");
    }

    // Background choices keep the sound and never set the alarms again; each kind deletes the other's keys.
    void backgroundChoices()
    {
        Rig rig;
        QFuture<bool> sound = rig.controller->selectSoundFromDevice(kPicked);
        rig.picks[0].answer(DeviceFile{"/docs/sounds/device_1.mp3", "song"});
        test::resultOf(sound);
        QFuture<bool> own = rig.controller->selectBackgroundFromDevice(kPicked);
        rig.picks[1].answer(DeviceFile{"/docs/backgrounds/device_2.png", "sea"});
        QVERIFY(test::resultOf(own));
        rig.take();
        test::resultOf(rig.controller->selectBackground(kSea));
        QCOMPARE(rig.take(), (QStringList{R"(write background_id="b1")", R"(write background_url="http://x/files/sea.jpg")",
                                          "write background_path=null", "delete /docs/backgrounds/device_2.png"}));
        QCOMPARE(rig.controller->backgroundSource(), QUrl("http://x/files/sea.jpg"));
        QCOMPARE(rig.controller->soundPath(), "/docs/sounds/device_1.mp3");
        test::resultOf(rig.controller->selectBackground(std::nullopt));
        QCOMPARE(rig.controller->backgroundSource(), QUrl("qrc:/assets/images/bg.jpg"));

        // A new controller (the next start) reads what was stored.
        rig.make();
        QVERIFY(rig.controller->ownSound());
        QCOMPARE(rig.controller->soundTitle(), "song");
        QVERIFY(rig.controller->builtInBackground());
    }

    // Through the real media copies: a picture that could not be drawn is refused when it is picked, with the
    // reason for the user, and the own picture chosen before stays, its copy included.
    void picturesThatCannotBeShownKeepThePreviousOne_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QString unreadable = QString::fromUtf8("این فایل تصویر قابل خواندن نیست");
        const QByteArray png = noisyPng(64);
        QTest::newRow("30000 x 30000, 110 kB") << testing::hugePng(30000, 30000)
                                               << QString::fromUtf8("این تصویر خیلی بزرگ است؛ تصویری کوچک‌تر انتخاب کن");
        QTest::newRow("cut in half, header whole") << png.left(png.size() / 2) << unreadable;
        QTest::newRow("not a picture") << QByteArray("<html>not found</html>") << unreadable;
    }
    void picturesThatCannotBeShownKeepThePreviousOne()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        testing::MediaChoiceRig rig;
        const DeviceMedia media(rig.dir.filePath("Documents"));
        AppearanceController::Services services;
        services.pickWallpaper = [&media](const QUrl &picked) { return media.pickWallpaper(picked); };
        services.deleteCopy = [&media](const QString &path) { media.deleteCopy(path); };
        AppearanceController controller(rig.store, services);

        const QString good = writeFile(rig.dir.filePath("in/good.png"), noisyPng(32));
        QVERIFY(test::resultOf(controller.selectBackgroundFromDevice(QUrl::fromLocalFile(good))));
        const QUrl chosen = controller.backgroundSource();
        QVERIFY(QFileInfo::exists(chosen.toLocalFile()));

        const QString bad = writeFile(rig.dir.filePath("in/bad.png"), bytes);
        const auto refusal = test::failureOf<DeviceMediaException>(
            controller.selectBackgroundFromDevice(QUrl::fromLocalFile(bad)));
        QVERIFY(refusal);
        QCOMPARE(refusal->message(), message);
        QCOMPARE(controller.backgroundSource(), chosen);
        QCOMPARE(AppearanceState::read(rig.store).backgroundPath, chosen.toLocalFile());
        QCOMPARE(QDir(rig.dir.filePath("Documents/backgrounds")).entryList(QDir::Files),
                 QStringList{QFileInfo(chosen.toLocalFile()).fileName()});
    }

    // A service background is fetched and decoded before it is chosen, through the real client and the real
    // picture check: one that could not be drawn is refused with the reason for the user (or the transport's
    // failure), and the background chosen before stays.
    void serviceBackgroundsThatCannotBeShownKeepThePreviousOne_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message"); // none: a transport failure
        const QString unreadable = QString::fromUtf8("این فایل تصویر قابل خواندن نیست");
        const QString tooLarge = QString::fromUtf8("این تصویر خیلی بزرگ است؛ تصویری کوچک‌تر انتخاب کن");
        const QByteArray png = noisyPng(64);
        QTest::newRow("30000 x 30000, 110 kB") << 200 << testing::hugePng(30000, 30000) << tooLarge;
        QTest::newRow("cut in half, header whole") << 200 << png.left(png.size() / 2) << unreadable;
        QTest::newRow("not a picture") << 200 << QByteArray("<html>not found</html>") << unreadable;
        QTest::newRow("empty") << 200 << QByteArray() << unreadable;
        QTest::newRow("past 16 MiB") << 200 << QByteArray(16 * 1024 * 1024 + 1, '\xff') << tooLarge;
        QTest::newRow("not found") << 404 << QByteArray("{}") << QString();
    }
    void serviceBackgroundsThatCannotBeShownKeepThePreviousOne()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        test::TestHttpServer server;
        server.setHandler([&](const test::TestHttpServer::Request &request, const test::TestHttpServer::ExchangePtr &exchange) {
            if (request.path == "/files/good.png")
                exchange->reply(200, noisyPng(32), {}, "image/png");
            else
                exchange->reply(status, body, {}, "image/png");
        });
        test::ClientRig client(server.origin());
        ContentRepository content(client.api, client.store);
        AppearanceController::Services services;
        services.fetchPicture = [&content](const QUrl &address, qint64 maxBytes) {
            return content.fetchPicture(address.toString(), maxBytes);
        };
        AppearanceController controller(client.store, services);
        const MediaItem good{QStringLiteral("good"), QStringLiteral("جنگل"), server.url(QStringLiteral("/files/good.png"))};
        const MediaItem bad{QStringLiteral("bad"), QStringLiteral("دریا"), server.url(QStringLiteral("/files/bad.png"))};
        test::resultOf(controller.selectBackground(good));
        QCOMPARE(controller.backgroundId(), QStringLiteral("good"));

        QFuture<void> refused = controller.selectBackground(bad);
        if (message.isEmpty()) {
            QVERIFY(test::failureOf<TransportError>(refused));
        } else {
            const auto refusal = test::failureOf<DeviceMediaException>(refused);
            QVERIFY(refusal);
            QCOMPARE(refusal->message(), message);
        }
        QCOMPARE(controller.backgroundId(), QStringLiteral("good"));
        QCOMPARE(controller.backgroundSource(), QUrl(good.url));
        QCOMPARE(AppearanceState::read(client.store).backgroundUrl, std::optional<QString>(good.url));
    }

    // A picture still being fetched when the built-in one is chosen changes nothing when it comes; an address the
    // background would not be drawn from is refused without a fetch.
    void laterBackgroundChoiceWinsOverAFetch()
    {
        Rig rig;
        rig.holdFetches = true;
        QFuture<void> sea = rig.controller->selectBackground(kSea);
        QCOMPARE(rig.take(), QStringList{"fetch http://x/files/sea.jpg"});
        test::resultOf(rig.controller->selectBackground(std::nullopt));
        rig.take();
        rig.fetches[0].answer(noisyPng(8));
        test::resultOf(sea);
        QCOMPARE(rig.take(), QStringList());
        QVERIFY(rig.controller->builtInBackground());

        const MediaItem relative{QStringLiteral("b2"), QStringLiteral("کوه"), QStringLiteral("/files/hill.jpg")};
        QVERIFY(test::failureOf<Error>(rig.controller->selectBackground(relative)));
        QVERIFY(rig.fetches.size() == 1 && rig.take().isEmpty());
        QVERIFY(rig.controller->builtInBackground());
    }

    void notALocalFileChangesNothing()
    {
        Rig rig;
        QCOMPARE(test::resultOf(rig.controller->selectSoundFromDevice(QUrl("https://x/a.mp3"))), false);
        QCOMPARE(test::resultOf(rig.controller->selectBackgroundFromDevice(QUrl())), false);
        QVERIFY(rig.picks.isEmpty());
        QVERIFY(rig.log.isEmpty());
    }

    void imageSource_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QUrl>("source");
        QTest::newRow("own copy") << "device" << "" << "/d/backgrounds/device_1.jpg"
                                  << QUrl::fromLocalFile("/d/backgrounds/device_1.jpg");
        QTest::newRow("own without a path falls to the address") << "device" << "https://x/a.jpg" << ""
                                                                  << QUrl("https://x/a.jpg");
        QTest::newRow("own without either") << "device" << "" << "" << QUrl("qrc:/assets/images/bg.jpg");
        QTest::newRow("service") << "b1" << "https://x/b.jpg" << "" << QUrl("https://x/b.jpg");
        QTest::newRow("a path without the own id is not drawn") << "b1" << "" << "/etc/passwd"
                                                                 << QUrl("qrc:/assets/images/bg.jpg");
        QTest::newRow("an address that is not the web") << "b1" << "file:///etc/passwd" << ""
                                                         << QUrl("qrc:/assets/images/bg.jpg");
        QTest::newRow("built-in") << "" << "" << "" << QUrl("qrc:/assets/images/bg.jpg");
    }
    void imageSource()
    {
        QFETCH(QString, id);
        QFETCH(QString, url);
        QFETCH(QString, path);
        QFETCH(QUrl, source);
        AppearanceState state;
        auto optional = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); };
        state.backgroundId = optional(id);
        state.backgroundUrl = optional(url);
        state.backgroundPath = optional(path);
        QCOMPARE(appearanceImage(state), source);
    }
};

QTEST_GUILESS_MAIN(TestAppearanceController)
#include "tst_appearance_controller.moc"
