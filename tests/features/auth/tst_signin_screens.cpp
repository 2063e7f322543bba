// A new user's way in, walked in the real interface (offscreen) against the development service: the phone
// number and the code typed in Persian digits, the profile with an age and a picture, the welcome screen once,
// and the main shell. Also the forced update from a cached minimum version. With VORELA_SCREENSHOT_DIR set (scripts/screenshots runs it under Xvfb) it also saves
// pictures of the login and profile screens.

#include "app_window_rig.h"
#include "screen_rig.h"
#include "data/local/local_store.h"
#include "dev_service_process.h"
#include "state/shared/session_controller.h"
#include "state/update/update_gate.h"

#include <QDesktopServices>

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;

namespace {

// The application root over a fresh registry, its gates following the session. `prepare` runs on the store
// before anything reads it.
struct Interface : testing::AppWindowRig
{
    explicit Interface(const std::function<void(Interface &)> &prepare = {}) : AppWindowRig(false)
    {
        if (prepare)
            prepare(*this);
        load();
    }
    QQuickItem *find(const QString &name) const { return findShown(name).value(0); }
    void focus(const QString &name) const
    {
        QQuickItem *item = find(name);
        QVERIFY2(item, qPrintable(name));
        item->forceActiveFocus();
        QTRY_VERIFY(item->hasActiveFocus());
    }
    void press(Qt::Key key) const { QTest::keyClick(window, key); }
    void click(const QString &name) const
    {
        QQuickItem *item = find(name);
        QVERIFY2(item, qPrintable(name));
        QMetaObject::invokeMethod(item, "clicked");
    }
};

} // namespace

// Receives what the program asks the system to open.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

class TestSigninScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testing::useShippedLook();
        QVERIFY2(m_service.start(), qPrintable(m_service.error()));
        qputenv("VORELA_API_BASE_URL", m_service.origin().toUtf8());
    }
    void init()
    {
        // Every QML warning is a fault here.
        testing::installQmlWarningGuard();
    }

    void newUserReachesTheShell()
    {
        Interface ui;
        QVERIFY(ui.window);
        ui.window->resize(1100, 820);
        ui.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        SessionController &session = ui.rig.services->session();

        // The phone step: the number typed in Persian digits with spaces, sent with Enter.
        QTRY_VERIFY(ui.find("loginScreen"));
        QObject *login = ui.find("loginScreen")->property("controller").value<QObject *>();
        QTRY_VERIFY(ui.find("phoneField") && ui.find("phoneField")->hasActiveFocus());
        ui.type(QString::fromUtf8("۰۹۱۲ ۱۲۳ ۴۵۶۷"));
        ui.shoot(QStringLiteral("login-phone"));
        ui.press(Qt::Key_Return);
        ui.press(Qt::Key_Return); // a second Enter while the request runs sends nothing more

        // The code step: five digits (the service's fixed code), typed in Persian digits; the last one signs in.
        QTRY_VERIFY(login->property("codeStep").toBool());
        QCOMPARE(ui.find("loginTitle")->property("text").toString(), QString::fromUtf8("کد تأیید را وارد کنید"));
        QCOMPARE(ui.find("loginSubtitle")->property("text").toString(),
                 QString::fromUtf8("کد ۵ رقمی به ۰۹۱۲۱۲۳۴۵۶۷ ارسال شد."));
        QCOMPARE(ui.find("codeField")->property("placeholderText").toString(), QString::fromUtf8("• • • • •"));
        // The service lets a code be asked for again at once: the resend button is ready.
        QCOMPARE(ui.find("resendButton")->property("text").toString(), QString::fromUtf8("ارسال دوباره کد"));
        QVERIFY(ui.find("resendButton")->isEnabled());
        QTRY_VERIFY(ui.find("codeField")->hasActiveFocus());
        QVERIFY(ui.find("codeHint")); // the hint stays while the empty field has the focus
        ui.shoot(QStringLiteral("login-code"));
        ui.type(QString::fromUtf8("۲۴۶۸"));
        QVERIFY(!ui.find("codeHint"));
        ui.type(QString::fromUtf8("۰"));

        // The profile form: a new account has no name yet.
        QTRY_VERIFY(ui.find("profileScreen"));
        QVERIFY(session.isLoggedIn());
        QVERIFY(!session.profileComplete());
        QTRY_VERIFY(ui.find("nameField")->hasActiveFocus());
        ui.shoot(QStringLiteral("profile"));

        // Saving with one letter shows the check under the field and sends nothing.
        ui.type(QString::fromUtf8("س"));
        ui.click(QStringLiteral("saveProfileButton"));
        QTRY_VERIFY(ui.find("nameError"));
        QCOMPARE(ui.find("nameError")->property("text").toString(), QString::fromUtf8("نام باید حداقل ۲ حرف باشد"));

        // A picture, shrunk and uploaded.
        QTemporaryDir pictures;
        QImage photo(1600, 1200, QImage::Format_RGB32);
        photo.fill(QColor(200, 120, 40));
        const QString photoPath = pictures.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(photo.save(photoPath));
        QObject *avatar = ui.find("avatarEditor")->property("controller").value<QObject *>();
        QMetaObject::invokeMethod(avatar, "choosePicture", Q_ARG(QUrl, QUrl::fromLocalFile(photoPath)));
        QTRY_VERIFY(!session.avatarUrl().isEmpty());
        QTRY_VERIFY(!avatar->property("busy").toBool());

        // The birth date is picked on the shared Jalali field, from 120 to 5 years back.
        QQuickItem *birth = ui.find("birthDateInput");
        QVERIFY(birth);
        QCOMPARE(birth->property("minYearsBack").toInt(), 5);
        QCOMPARE(birth->property("maxYearsBack").toInt(), 120);
        QVERIFY(QMetaObject::invokeMethod(birth, "picked", Q_ARG(QString, QStringLiteral("2001-03-21"))));
        QCOMPARE(ui.find("profileScreen")->property("birthDate").toString(), QStringLiteral("2001-03-21"));

        // The rest of the name, the age instead of a birth date (Enter in the age field saves).
        ui.focus(QStringLiteral("nameField"));
        ui.type(QString::fromUtf8("ارا"));
        ui.click(QStringLiteral("ageChoice"));
        QTRY_VERIFY(ui.find("ageField") && ui.find("ageField")->hasActiveFocus());
        ui.type(QString::fromUtf8("۴۵"));
        ui.press(Qt::Key_Return);

        // The welcome screen, once, greeting by name; on the desktop no permission is needed.
        QTRY_VERIFY(ui.find("welcomeScreen"));
        QVERIFY(session.profileComplete());
        QCOMPARE(session.profile()->age, std::optional<int>(45));
        QCOMPARE(session.name(), QString::fromUtf8("سارا"));
        QCOMPARE(ui.find("welcomeGreeting")->property("text").toString(),
                 QString::fromUtf8("\u2068سارا\u2069 عزیز، به Vorela خوش آمدی 🌿"));
        QTRY_VERIFY(ui.find("nothingNeeded"));
        ui.shoot(QStringLiteral("welcome"));
        QVERIFY(!ui.find("permissionsCard")->property("highlighted").toBool());
        ui.click(QStringLiteral("startPlanningButton"));

        QTRY_VERIFY(ui.find("mainShell"));
        QCOMPARE(ui.rig.store->get(QStringLiteral("welcome_done")), Json(true));
    }

    // A minimum version cached from an earlier answer holds the app at the forced-update screen from the first
    // frame; its button opens the download address; the service's own answer (no minimum) lets the app go on.
    void cachedMinimumForcesTheUpdate()
    {
        Interface ui([](Interface &ui) {
            ui.rig.store->set(QStringLiteral("remote_config"), Json{{"minVersion", "99.0.0"}});
        });
        QVERIFY(ui.window);
        QVERIFY(ui.find("forceUpdateScreen"));
        QVERIFY(!ui.find("loginScreen"));
        QCOMPARE(ui.find("currentVersion")->property("text").toString(),
                 QString::fromUtf8("نسخه‌ی فعلی: ") + QString::fromUtf8("۱.۰.۰"));
        UrlSink sink;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &sink, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
        ui.click(QStringLiteral("downloadButton"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(sink.opened, QList<QUrl>{QUrl(UpdateGate::downloadTargets().constFirst())});

        QTRY_VERIFY(ui.find("loginScreen"));
        QVERIFY(!ui.find("forceUpdateScreen"));
    }

private:
    test::DevServiceProcess m_service;
};

QTEST_MAIN(TestSigninScreens)
#include "tst_signin_screens.moc"
