// The settings tab and the pages it opens, in the real interface (offscreen): against the development service
// the tab's cards, a theme change, each side screen of this build, the test alarm ringing through the real
// engine on the manual clock, and the sign-out; against a scripted server the media picker's downloads (two
// held at once: the later tap is chosen and says so once), a list that fails, and previews. With
// VORELA_SCREENSHOT_DIR set (scripts/screenshots runs it under Xvfb) it saves pictures of the tab (dark and
// light), the privacy and deletion pages and both pickers.

#include "app_window_rig.h"
#include "core/messages.h"
#include "data/api/api_client.h"
#include "data/local/local_store.h"
#include "dev_service_process.h"
#include "future_wait.h"
#include "state/settings/appearance_controller.h"
#include "state/settings/settings_model.h"
#include "state/shared/session_controller.h"
#include "test_http_server.h"
#include "screen_rig.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The application root over a fresh registry, its gates following the session, shown at 1000 by 860.
// `prepare` runs on the store before anything reads it.
struct Interface : testing::AppWindowRig
{
    explicit Interface(const std::function<void(Interface &)> &prepare = {}) : AppWindowRig(false)
    {
        if (prepare)
            prepare(*this);
        load();
        if (window) {
            window->resize(1000, 860);
            window->show();
        }
    }
    QList<QQuickItem *> findAll(const QString &name) const { return findShown(name); }
    QQuickItem *find(const QString &name) const { return findAll(name).value(0); }
    bool click(const QString &name) const
    {
        QQuickItem *item = find(name);
        if (!item)
            qWarning("no visible item %s", qPrintable(name));
        return item && QMetaObject::invokeMethod(item, "clicked");
    }
    QString text(const QString &name) const
    {
        QQuickItem *item = find(name);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    void push(const QString &page, const QVariantMap &properties = {}) const
    {
        QMetaObject::invokeMethod(window, "pushPageAt",
                                  Q_ARG(QVariant, QUrl(QStringLiteral("qrc:/Vorela/features/settings/") + page)),
                                  Q_ARG(QVariant, properties));
    }
    void back() const { QMetaObject::invokeMethod(window, "popPage"); }
    // Pictures from the network take a little longer.
    void shoot(const QString &name) const { AppWindowRig::shoot(name, 500); }
};

QList<QString> texts(const QSignalSpy &spy)
{
    QList<QString> all;
    for (const QList<QVariant> &call : spy)
        all << call.at(0).toString();
    return all;
}

} // namespace

class TestSettingsScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testing::useShippedLook();
        QVERIFY2(m_service.start(), qPrintable(m_service.error()));
    }
    void init()
    {
        qputenv("VORELA_API_BASE_URL", m_service.origin().toUtf8());
        // Every QML warning is a fault here.
        testing::installQmlWarningGuard();
    }

    void settingsTabMainPath()
    {
        Interface ui([](Interface &ui) {
            Services &services = *ui.rig.services;
            test::signInToDevService(services.api(), services.tokens(), QStringLiteral("09351234567"));
            test::resultOf(services.api().patch(QStringLiteral("/me"), Json{{"name", "سارا"}, {"age", 29}}));
            ui.rig.store->set(QStringLiteral("welcome_done"), true);
        });
        QVERIFY(ui.window);
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        QTRY_VERIFY(ui.find("mainShell"));
        QMetaObject::invokeMethod(ui.find("mainShell"), "openTab", Q_ARG(QVariant, QStringLiteral("settings")));
        QTRY_VERIFY(ui.find("settingsScreen"));
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);

        // The account and the service's texts.
        QTRY_COMPARE(ui.text("accountName"), u("\u200Fسارا"));
        QTRY_VERIFY(ui.find("yearQuoteText"));
        QCOMPARE(ui.text("yearQuoteText"), u("«\u2068هر روز کمی بهتر از دیروز.\u2069»"));
        QVERIFY(!ui.find("yearQuoteAuthor"));
        QCOMPARE(ui.text("supportNumber"), u("۰۲۱۰۰۰۰۰۰۰۰"));
        QCOMPARE(ui.find("profileRow")->property("value").toString(), u("\u2068سارا\u2069، ۲۹ سال"));
        QCOMPARE(ui.find("phoneRow")->property("value").toString(), u("۰۹۳۵۱۲۳۴۵۶۷"));
        QVERIFY(ui.find("memberSinceRow"));
        QCOMPARE(ui.find("previousVisitRow")->property("value").toString(), u("اولین بازدید 🌱"));
        QCOMPARE(ui.find("alarmSoundRow")->property("value").toString(), u("پیش‌فرض"));
        QVERIFY(ui.find("healthyMark") || ui.find("unhealthyMark"));
        // Rows whose pages are not part of this build stay hidden until they are.
        const QUrl here(QStringLiteral("qrc:/Vorela/features/settings/SettingsScreen.qml"));
        QCOMPARE(ui.find("azanRow") != nullptr,
                 SettingsModel::pageExists(here.resolved(QUrl(QStringLiteral("../azan/AzanSettingsScreen.qml")))));
        QCOMPARE(ui.find("musicPlayerRow") != nullptr,
                 SettingsModel::pageExists(here.resolved(QUrl(QStringLiteral("../music/MusicPlayerScreen.qml")))));
        ui.shoot(QStringLiteral("settings-dark"));
        QQuickItem *scroller = ui.find("settingsScroller");
        scroller->setProperty("contentY", scroller->property("contentHeight").toReal() - scroller->height());
        ui.shoot(QStringLiteral("settings-dark-lower"));
        scroller->setProperty("contentY", 0);

        // The theme: the chosen segment is current; the note shows only for the system's choice.
        QVERIFY(ui.click(QStringLiteral("theme_light")));
        QCOMPARE(ui.theme->choiceName(), QStringLiteral("light"));
        QTRY_VERIFY(ui.find("theme_light")->property("checked").toBool());
        QVERIFY(!ui.find("themeSystemNote"));
        ui.shoot(QStringLiteral("settings-light"));
        QVERIFY(ui.click(QStringLiteral("theme_system")));
        QTRY_VERIFY(ui.find("themeSystemNote"));
        QVERIFY(ui.click(QStringLiteral("theme_dark")));
        QTRY_VERIFY(!ui.find("themeSystemNote"));
        QCOMPARE(ui.rig.store->getString("theme_choice"), std::optional<QString>(QStringLiteral("dark")));

        // The test alarm rings through the engine 10 s later.
        messages.clear();
        QVERIFY(ui.click(QStringLiteral("testAlarmButton")));
        QCOMPARE(texts(messages), QList<QString>{u("۱۰ ثانیه دیگر آلارم به صدا درمی‌آید ⏰")});
        QCOMPARE(ui.rig.engine.pendingAlarms().size(), 1);
        ui.rig.clock.advanceSeconds(9);
        ui.rig.engine.check();
        QVERIFY(ui.rig.engine.ringingIds().isEmpty());
        ui.rig.clock.advanceSeconds(2);
        ui.rig.engine.check();
        QTRY_COMPARE(ui.rig.engine.ringingIds().size(), 1);
        ui.rig.engine.stopAll();
        messages.clear();
        QVERIFY(ui.click(QStringLiteral("testNotificationButton")));
        QCOMPARE(texts(messages), QList<QString>{u("۱۰ ثانیه دیگر یک اعلان می‌آید 🔔")});

        // Privacy: this device alone, without a close button, and no close-others button.
        QVERIFY(ui.click(QStringLiteral("privacyRow")));
        QTRY_VERIFY(ui.find("privacyScreen"));
        QTRY_COMPARE(ui.findAll("sessionTile").size(), 1);
        QCOMPARE(ui.text("sessionActivity"), u("همین گوشی — فعال"));
        QVERIFY(!ui.find("sessionClose"));
        QVERIFY(!ui.find("closeOthersButton"));
        QVERIFY(!ui.find("sessionsSpinner"));
        ui.shoot(QStringLiteral("privacy"));

        // Deletion: the code is asked for only once the box is ticked; the field takes the code's digits.
        QVERIFY(ui.click(QStringLiteral("deleteAccountButton")));
        QTRY_VERIFY(ui.find("deleteAccountScreen"));
        QCOMPARE(ui.text("codePhoneLine"), u("کد تأیید به شماره ۰۹۳۵۱۲۳۴۵۶۷ فرستاده می‌شود."));
        QVERIFY(!ui.find("sendCodeButton")->isEnabled());
        QObject *deletion = ui.find("deleteAccountScreen")->property("deletion").value<QObject *>();
        deletion->setProperty("understood", true);
        QTRY_VERIFY(ui.find("sendCodeButton")->isEnabled());
        ui.shoot(QStringLiteral("delete-account"));
        QVERIFY(ui.click(QStringLiteral("sendCodeButton")));
        QTRY_VERIFY(ui.find("codeField"));
        QCOMPARE(ui.find("codeField")->property("placeholderText").toString(), u("کد ۵ رقمی"));
        QVERIFY(!ui.find("understoodBox")->isEnabled());
        ui.shoot(QStringLiteral("delete-account-code"));
        ui.back();
        ui.back();
        QTRY_VERIFY(!ui.find("privacyScreen"));

        // Both pickers over the service's lists.
        QVERIFY(ui.click(QStringLiteral("alarmSoundRow")));
        QTRY_VERIFY(ui.find("soundList"));
        QTRY_COMPARE(ui.findAll("soundPreview").size(), 2);
        QVERIFY(ui.find("builtInSound")->property("selected").toBool());
        QVERIFY(!ui.find("ownPreview")); // no own sound stored
        ui.shoot(QStringLiteral("picker-sound"));
        // A service sound is downloaded into Documents/sounds and stored; an own sound is copied there and a
        // second pick replaces the first copy; the download stays for a later choice.
        AppearanceController &appearance = ui.rig.services->appearance();
        const QString documents = ui.rig.store->folder();
        QObject *media = ui.find("mediaPicker")->property("choices").value<QObject *>();
        QMetaObject::invokeMethod(media, "choose", Q_ARG(QString, QStringLiteral("snd-bell")));
        QTRY_COMPARE(appearance.soundId(), QStringLiteral("snd-bell"));
        QCOMPARE(appearance.soundPath(), documents + "/sounds/snd-bell.wav");
        QVERIFY(QFileInfo(appearance.soundPath()).size() > 0);
        QCOMPARE(ui.rig.store->getString("sound_path"), std::optional<QString>(appearance.soundPath()));
        QTemporaryDir picked;
        const QString own = picked.filePath(QStringLiteral("my.sounds/زنگ من.wav"));
        QDir().mkpath(QFileInfo(own).absolutePath());
        QFile file(own);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'x'));
        file.close();
        QMetaObject::invokeMethod(media, "chooseOwnSound", Q_ARG(QUrl, QUrl::fromLocalFile(own)));
        QTRY_VERIFY(appearance.ownSound());
        const QString firstCopy = appearance.soundPath();
        QCOMPARE(QFileInfo(firstCopy).absolutePath(), documents + "/sounds");
        QCOMPARE(appearance.soundTitle(), u("زنگ من"));
        QTRY_VERIFY(ui.find("ownPreview"));
        QMetaObject::invokeMethod(media, "chooseOwnSound", Q_ARG(QUrl, QUrl::fromLocalFile(own)));
        QTRY_VERIFY(appearance.soundPath() != firstCopy);
        QTRY_VERIFY(!QFile::exists(firstCopy));
        QVERIFY(QFile::exists(appearance.soundPath()));
        QVERIFY(QFile::exists(documents + "/sounds/snd-bell.wav"));
        ui.back();
        QTRY_VERIFY(!ui.find("mediaPicker"));
        QTRY_COMPARE(ui.find("alarmSoundRow")->property("value").toString(), u("فایل خودم"));
        QVERIFY(ui.click(QStringLiteral("backgroundRow")));
        QTRY_VERIFY(ui.find("backgroundGrid"));
        QTRY_COMPARE(ui.findAll("backgroundTile").size(), 2);
        QVERIFY(ui.find("ownBackground"));
        ui.shoot(QStringLiteral("picker-background"));
        // A service background is drawn behind the screens, from the network.
        media = ui.find("mediaPicker")->property("choices").value<QObject *>();
        QMetaObject::invokeMethod(media, "choose", Q_ARG(QString, QStringLiteral("bg-forest")));
        QTRY_COMPARE(appearance.backgroundId(), QStringLiteral("bg-forest"));
        QQuickItem *picture = ui.find("backgroundPicture");
        QVERIFY(picture);
        QTRY_COMPARE(picture->property("picture").toUrl(), appearance.backgroundSource());
        QTRY_COMPARE(picture->property("status").toInt(), 1); // Image.Ready
        ui.back();
        QTRY_COMPARE(ui.find("backgroundRow")->property("value").toString(), u("انتخاب شده"));
        QTRY_VERIFY(!ui.find("mediaPicker"));

        // Sign-out at once, without a question.
        QVERIFY(ui.click(QStringLiteral("signOutButton")));
        QTRY_VERIFY(ui.find("loginScreen"));
        QVERIFY(ui.rig.services->session().isLoggedOut());
    }

    // Two sound downloads held at once: the later tap is the choice, its bar is the one shown, and only it says
    // "chosen", whichever download ends first.
    void laterTapWins()
    {
        test::TestHttpServer server;
        QList<std::pair<QByteArray, test::TestHttpServer::ExchangePtr>> downloads;
        server.setHandler([&](const test::TestHttpServer::Request &request, const test::TestHttpServer::ExchangePtr &exchange) {
            if (request.path == "/media/sounds")
                exchange->reply(200, "[{\"id\":\"a\",\"title\":\"زنگ\",\"url\":\"/files/a.wav\"},"
                                   "{\"id\":\"b\",\"title\":\"ناقوس\",\"url\":\"/files/b.wav\"},"
                                   "{\"id\":\"c\",\"title\":\"ftp\",\"url\":\"ftp:/" "/127.0.0.1/c.wav\"}]");
            else if (request.path.startsWith("/files/"))
                downloads << std::pair{request.path, exchange};
            else
                exchange->reply(404, "{}");
        });
        qputenv("VORELA_API_BASE_URL", server.origin().toUtf8());
        Interface ui;
        QVERIFY(ui.window);
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        ui.push(QStringLiteral("MediaPickerScreen.qml"), {{QStringLiteral("kind"), QStringLiteral("sound")}});
        QTRY_VERIFY(ui.find("soundList"));
        QObject *media = ui.find("mediaPicker")->property("choices").value<QObject *>();
        QTRY_COMPARE(media->property("items").toList().size(), 3);
        AppearanceController &appearance = ui.rig.services->appearance();
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);

        QMetaObject::invokeMethod(media, "choose", Q_ARG(QString, QStringLiteral("a")));
        QMetaObject::invokeMethod(media, "choose", Q_ARG(QString, QStringLiteral("b")));
        QTRY_COMPARE(downloads.size(), 2);
        QCOMPARE(media->property("downloadingId").toString(), QStringLiteral("b"));
        QCOMPARE(ui.findAll("downloadBar").size(), 1);

        const auto answer = [&](const QByteArray &path) {
            for (const auto &[requested, exchange] : downloads) {
                if (requested == path)
                    exchange->reply(200, QByteArray(4096, 'w'), {}, "audio/wav");
            }
        };
        answer("/files/b.wav");
        QTRY_COMPARE(appearance.soundId(), QStringLiteral("b"));
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), u("انتخاب شد ✓"));
        QTRY_VERIFY(media->property("downloadingId").toString().isEmpty());
        answer("/files/a.wav");
        QTest::qWait(300);
        QCOMPARE(appearance.soundId(), QStringLiteral("b"));
        QCOMPARE(messages.size(), 1);
        QTRY_VERIFY(ui.find("soundList"));

        // An address of another scheme is not played; one of the list is, and a second tap stops it.
        QMetaObject::invokeMethod(media, "preview", Q_ARG(QString, QStringLiteral("c")));
        QCOMPARE(media->property("playing").toString(), QString());
        QMetaObject::invokeMethod(media, "preview", Q_ARG(QString, QStringLiteral("a")));
        QCOMPARE(media->property("playing").toString(), QStringLiteral("a"));
        QMetaObject::invokeMethod(media, "preview", Q_ARG(QString, QStringLiteral("a")));
        QCOMPARE(media->property("playing").toString(), QString());
    }

    // A download the server refuses says so in Persian, and the stored choice stays.
    void failedDownloadKeepsTheChoice()
    {
        test::TestHttpServer server;
        server.setHandler([&](const test::TestHttpServer::Request &request, const test::TestHttpServer::ExchangePtr &exchange) {
            if (request.path == "/media/sounds")
                exchange->reply(200, R"([{"id":"a","title":"زنگ","url":"/files/a.wav"}])");
            else
                exchange->reply(500, "{}");
        });
        qputenv("VORELA_API_BASE_URL", server.origin().toUtf8());
        Interface ui;
        QVERIFY(ui.window);
        ui.push(QStringLiteral("MediaPickerScreen.qml"), {{QStringLiteral("kind"), QStringLiteral("sound")}});
        QTRY_VERIFY(ui.find("soundList"));
        QObject *media = ui.find("mediaPicker")->property("choices").value<QObject *>();
        QTRY_COMPARE(media->property("items").toList().size(), 1);
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        QMetaObject::invokeMethod(media, "choose", Q_ARG(QString, QStringLiteral("a")));
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), u("دانلود انجام نشد: خطا در ارتباط با سرور"));
        QVERIFY(ui.rig.services->appearance().builtInSound());
        QTRY_VERIFY(media->property("downloadingId").toString().isEmpty());
    }

    // A service background that is not a picture is fetched when it is tapped and refused with the reason, and the
    // background drawn behind the screens stays the built-in one.
    void brokenServiceBackgroundIsRefused()
    {
        test::TestHttpServer server;
        server.setHandler([&](const test::TestHttpServer::Request &request, const test::TestHttpServer::ExchangePtr &exchange) {
            if (request.path == "/media/backgrounds")
                exchange->reply(200, R"([{"id":"x","title":"خراب","url":")" + server.url("/files/x.jpg").toUtf8() + R"("}])");
            else
                exchange->reply(200, "<html>not a picture</html>", {}, "image/jpeg");
        });
        qputenv("VORELA_API_BASE_URL", server.origin().toUtf8());
        Interface ui;
        QVERIFY(ui.window);
        ui.push(QStringLiteral("MediaPickerScreen.qml"), {{QStringLiteral("kind"), QStringLiteral("background")}});
        QTRY_VERIFY(ui.find("backgroundGrid"));
        QObject *media = ui.find("mediaPicker")->property("choices").value<QObject *>();
        QTRY_COMPARE(media->property("items").toList().size(), 1);
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        QMetaObject::invokeMethod(media, "choose", Q_ARG(QString, QStringLiteral("x")));
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), u("دانلود انجام نشد: این فایل تصویر قابل خواندن نیست"));
        AppearanceController &appearance = ui.rig.services->appearance();
        QVERIFY(appearance.builtInBackground());
        QCOMPARE(ui.find("backgroundPicture")->property("picture").toUrl(), AppearanceController::kBuiltInBackground);
    }

    // A list that does not come: the failure line over the built-in and own entries, which still work.
    void failedListLeavesTheOwnEntries()
    {
        test::TestHttpServer server;
        server.setHandler([](const test::TestHttpServer::Request &, const test::TestHttpServer::ExchangePtr &exchange) {
            exchange->cut();
        });
        qputenv("VORELA_API_BASE_URL", server.origin().toUtf8());
        Interface ui;
        QVERIFY(ui.window);
        ui.push(QStringLiteral("MediaPickerScreen.qml"), {{QStringLiteral("kind"), QStringLiteral("background")}});
        QTRY_VERIFY(ui.find("mediaListFailed"));
        QTRY_VERIFY(ui.find("backgroundGrid"));
        QVERIFY(ui.find("builtInBackground"));
        QVERIFY(ui.find("ownBackground"));
        QVERIFY(ui.findAll("backgroundTile").isEmpty());
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        QVERIFY(ui.click(QStringLiteral("builtInBackground")));
        QTRY_COMPARE(texts(messages), QList<QString>{u("انتخاب شد ✓")});
    }

private:
    test::DevServiceProcess m_service;
};

QTEST_MAIN(TestSettingsScreens)
#include "tst_settings_screens.moc"
