// Every failure reaches the screen, read off the real window (offscreen): the assistant's broken replies in the
// snack bar, a report whose stream stops early under the card with the earlier saved report kept, a report
// that grows piece by piece, the account deletion to the sign-in page and its goodbye, a support link that
// nothing on this desktop handles, and a session the service ends (the login page says why, and the unsent
// work of that account comes back at its next sign-in).

#include "app/main_shell_controller.h"
#include "app/shell_steps.h"
#include "core/messages.h"
#include "data/api/api_client.h"
#include "data/api/api_texts.h"
#include "data/api/token_storage.h"
#include "data/local/box.h"
#include "data/local/local_store.h"
#include "data/local/store_texts.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/unsent_archive.h"
#include "services/scheme_handlers.h"
#include "state/assistant/assistant_chat.h"
#include "state/assistant/chat_change_card.h"
#include "state/auth/login_texts.h"
#include "state/music/music_library_controller.h"
#include "state/player/player_controller.h"
#include "state/progress/ai_report_controller.h"
#include "state/progress/progress_view_model.h"
#include "state/settings/settings_texts.h"
#include "state/shared/planner_controller.h"
#include "state/shared/session_controller.h"

#include "app_window_rig.h"
#include "dev_service_process.h"
#include "future_wait.h"
#include "memory_secret_store.h"
#include "planner_screen.h"
#include "screen_rig.h"
#include "test_http_server.h"

#include <QProcess>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <zlib.h>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using namespace vorela::testing;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The application root over a fresh registry, its gates following the session, shown at 1000 by 860.
struct Interface : AppWindowRig
{
    explicit Interface(const std::function<void(Interface &)> &prepare = {}) : AppWindowRig(false)
    {
        if (prepare)
            prepare(*this);
        rig.store->set(QStringLiteral("welcome_done"), true);
        load();
        if (window) {
            window->resize(1000, 860);
            window->show();
        }
    }
    QQuickItem *shown(const QString &name) const { return findShown(name).value(0); }
    void openTab(const QString &tab) const
    {
        QMetaObject::invokeMethod(shown(QStringLiteral("mainShell")), "openTab", Q_ARG(QVariant, tab));
    }
    // The snack bar's text while it shows, else empty.
    QString snackBar() const
    {
        QQuickItem *box = find(QStringLiteral("snackBarBox"));
        QQuickItem *text = find(QStringLiteral("snackBarText"));
        return box && text && box->isVisible() ? text->property("text").toString() : QString();
    }
};

void signIn(Interface &ui, const QString &phone)
{
    Services &services = *ui.rig.services;
    test::signInToDevService(services.api(), services.tokens(), phone);
    test::resultOf(services.api().patch(QStringLiteral("/me"), Json{{"name", "سارا"}, {"age", 29}}));
}

// The bytes of `text` as gzip.
QByteArray gzip(const QByteArray &text)
{
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&zs, uLong(text.size()))) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    zs.avail_in = uInt(text.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_SYNC_FLUSH); // a stream that goes on: no end marker
    out.resize(int(zs.total_out));
    deflateEnd(&zs);
    return out;
}

const QDate kSaturday(2025, 10, 11);
const QDate kToday(2025, 10, 15);

} // namespace

class TestFailureMessages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        prepareQuickTests();
        QVERIFY2(m_service.start({QStringLiteral("--stream-delay"), QStringLiteral("40")}), qPrintable(m_service.error()));
    }
    void init()
    {
        qputenv("VORELA_API_BASE_URL", m_service.origin().toUtf8());
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/")));
    }

    void assistantFailuresReachTheSnackBar_data();
    void assistantFailuresReachTheSnackBar();
    void changeCardCancelRefusedByTheStore();
    void cutReportKeepsTheSavedOne_data();
    void cutReportKeepsTheSavedOne();
    void reportGrowsPieceByPiece();
    void deletionEndsOnTheSignInPage();
    void supportLinkNobodyHandles();
    void sessionEndedByTheService();
    void birthdayGreetingOpens();
    void artistTapThenSignOutFromMusic();

private:
    test::DevServiceProcess m_service;
};

void TestFailureMessages::assistantFailuresReachTheSnackBar_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("error event") << "/error" << u("دستیار الان نمی‌تواند پاسخ بدهد؛ کمی بعد دوباره امتحان کن.");
    QTest::newRow("event that is not an object") << "/bad-event" << api_texts::communicationError();
    QTest::newRow("cut inside a line") << "/cut" << api_texts::communicationError();
    QTest::newRow("task that does not read") << "/bad-task" << api_texts::communicationError();
}

// Each broken reply leaves the user's message in the conversation and tells why in the window's snack bar.
void TestFailureMessages::assistantFailuresReachTheSnackBar()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // The console line each failure leaves is expected; the QML must stay quiet.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The streamed answer of /ai/chat failed")));
    Interface ui([](Interface &ui) { signIn(ui, QStringLiteral("09120000101")); });
    QVERIFY(ui.window);
    QTRY_VERIFY(ui.shown(QStringLiteral("mainShell")));
    ui.openTab(QStringLiteral("assistant"));
    QQuickItem *screen = nullptr;
    QTRY_VERIFY((screen = ui.shown(QStringLiteral("assistantScreen"))));
    auto *chat = screen->property("chat").value<AssistantChat *>();
    QVERIFY(chat);
    QTRY_VERIFY(chat->loaded());

    const int before = chat->bubbles()->rowCount(); // the account's history, from the rows before
    QVERIFY(chat->send(message));
    QTRY_VERIFY_WITH_TIMEOUT(!chat->pending(), 10000);
    QTRY_COMPARE(ui.snackBar(), shown);
    QCOMPARE(chat->bubbles()->rowCount(), before + 1); // the user's message; the broken reply is gone
}

// Cancelling the assistant's task while the disk is full: the store's reason in the snack bar, the task kept.
void TestFailureMessages::changeCardCancelRefusedByTheStore()
{
    Interface ui([](Interface &ui) { signIn(ui, QStringLiteral("09120000108")); });
    QVERIFY(ui.window);
    QTRY_VERIFY(ui.shown(QStringLiteral("mainShell")));
    ui.openTab(QStringLiteral("assistant"));
    QQuickItem *screen = nullptr;
    QTRY_VERIFY((screen = ui.shown(QStringLiteral("assistantScreen"))));
    auto *chat = screen->property("chat").value<AssistantChat *>();
    QTRY_VERIFY(chat && chat->loaded());
    QVERIFY(chat->send(QStringLiteral("/task نان")));
    QTRY_VERIFY_WITH_TIMEOUT(!chat->pending(), 10000);
    QQuickItem *cancel = nullptr;
    QTRY_VERIFY((cancel = ui.shown(QStringLiteral("cardCancel"))));
    auto *card = ui.shown(QStringLiteral("changeCard"))->property("state").value<ChatChangeCard *>();
    QVERIFY(card && card->live());

    boxtesting::setSpaceLeft(0);
    QMetaObject::invokeMethod(cancel, "clicked");
    boxtesting::setSpaceLeft(-1);
    QTRY_COMPARE(ui.snackBar(), u(storetexts::diskFull));
    QVERIFY(card->live());
    QVERIFY(ui.rig.services->planner().state().taskById(card->taskId()));
}

void TestFailureMessages::cutReportKeepsTheSavedOne_data()
{
    QTest::addColumn<bool>("compressed");
    QTest::newRow("plain") << false;
    QTest::newRow("compressed") << true;
}

// A report whose chunked body stops after a complete line, without its last chunk and with the connection closed
// in order, is a broken connection: the text received stays on the card with the error under it, and the store
// still holds the range's earlier report.
void TestFailureMessages::cutReportKeepsTheSavedOne()
{
    QFETCH(bool, compressed);
    ScreenRig rig(QDateTime(kToday, QTime(10, 20)));
    test::TestHttpServer &server = rig.server();
    server.setHandler([&](const test::TestHttpServer::Request &request, const test::TestHttpServer::ExchangePtr &exchange) {
        if (request.path != "/ai/report") {
            exchange->reply(404, "{}");
            return;
        }
        const QByteArray body = "data: {\"delta\":\"نیمی از گزارش\"}\n\n";
        const QByteArray bytes = compressed ? gzip(body) : body;
        exchange->writeRaw(QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n")
                           + (compressed ? "Content-Encoding: gzip\r\n" : "") + "\r\n"
                           + QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
        QTimer::singleShot(100, [exchange] { exchange->close(); });
    });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The streamed answer of /ai/report failed")));

    rig.services().tokens().save(QStringLiteral("a"), QStringLiteral("r")).waitForFinished();
    QVERIFY(showOnRealisticWeek(rig, kSaturday, kToday,
                                R"(ProgressScreen { objectName: "screen"; anchors.fill: parent })", 560, 1500));
    auto *card = rig.find(QStringLiteral("aiReportCard"))->property("controller").value<AiReportController *>();
    QVERIFY(card && !card->key().isEmpty());
    const QString earlier = QStringLiteral("گزارش قبلی این هفته");
    rig.services().store().set(QStringLiteral("ai_reports"),
                               AiReportController::withReport(Json::object(), card->key(), earlier,
                                                              QDateTime(kToday, QTime(8, 0))));
    const Json before = rig.services().store().get(QStringLiteral("ai_reports"));

    card->ask();
    QTRY_VERIFY(card->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!card->isLoading(), 10000);
    QCOMPARE(card->error(), api_texts::communicationError());
    QVERIFY(rig.find(QStringLiteral("reportError"))->isVisible());
    QCOMPARE(rig.find(QStringLiteral("reportError"))->property("text").toString(), api_texts::communicationError());
    if (!compressed)
        QCOMPARE(card->text(), QStringLiteral("نیمی از گزارش")); // what came stays on the card
    QCOMPARE(rig.services().store().get(QStringLiteral("ai_reports")), before);
    QCOMPARE(AiReportController::savedReport(before, card->key())->text, earlier);
    QCOMPARE(server.requests.last().header("Accept-Encoding"), QByteArray("identity"));
}

// The development service's report shows its first piece on the card while the rest is still coming.
void TestFailureMessages::reportGrowsPieceByPiece()
{
    ScreenRig rig(QDateTime(kToday, QTime(10, 20)));
    qputenv("VORELA_API_BASE_URL", m_service.origin().toUtf8());
    test::signInToDevService(rig.services().api(), rig.services().tokens(), QStringLiteral("09120000102"));
    QVERIFY(showOnRealisticWeek(rig, kSaturday, kToday,
                                R"(ProgressScreen { objectName: "screen"; anchors.fill: parent })", 560, 1500));
    auto *card = rig.find(QStringLiteral("aiReportCard"))->property("controller").value<AiReportController *>();
    QVERIFY(card);
    card->ask();
    // Seen while still loading: the pieces were not held back to the end.
    QTRY_VERIFY_WITH_TIMEOUT(card->isLoading() && card->hasText(), 10000);
    const QString first = card->text();
    QTRY_VERIFY_WITH_TIMEOUT(!card->isLoading(), 20000);
    QCOMPARE(card->error(), QString());
    QVERIFY(card->text().size() > first.size());
    QVERIFY(card->text().startsWith(first.trimmed().left(10)));
}

// Deletion to the end: back to the first page, the sign-out done, then the goodbye for 4 s on the sign-in page.
void TestFailureMessages::deletionEndsOnTheSignInPage()
{
    Interface ui([](Interface &ui) { signIn(ui, QStringLiteral("09120000103")); });
    QVERIFY(ui.window);
    QTRY_VERIFY(ui.shown(QStringLiteral("mainShell")));
    QMetaObject::invokeMethod(ui.window, "pushPageAt",
                              Q_ARG(QVariant, QUrl(QStringLiteral("qrc:/Vorela/features/settings/DeleteAccountScreen.qml"))),
                              Q_ARG(QVariant, QVariantMap()));
    QQuickItem *page = nullptr;
    QTRY_VERIFY((page = ui.shown(QStringLiteral("deleteAccountScreen"))));
    QObject *deletion = page->property("deletion").value<QObject *>();
    deletion->setProperty("understood", true);
    QMetaObject::invokeMethod(deletion, "sendCode");
    QTRY_VERIFY(deletion->property("codeSent").toBool());

    QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
    SessionController &session = ui.rig.services->session();
    bool signedOutBeforeGoodbye = false;
    QObject::connect(&Messages::instance(), &Messages::messageRequested, &session, [&](const QString &text) {
        if (text == u(settingstexts::goodbye))
            signedOutBeforeGoodbye = session.isLoggedOut();
    });
    QMetaObject::invokeMethod(deletion, "deleteAccount", Q_ARG(QString, QString::fromLatin1(test::DevServiceProcess::code)));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shown(QStringLiteral("loginScreen")), 10000);
    QTRY_COMPARE(ui.snackBar(), u(settingstexts::goodbye));
    QVERIFY(signedOutBeforeGoodbye);
    QCOMPARE(messages.last().at(1).toInt(), 4000);
    QTRY_COMPARE(ui.depth(), 1);
    QVERIFY(!ui.shown(QStringLiteral("deleteAccountScreen")));
}

// On a desktop where nothing handles tel: links, "call" says so, and the system's opener is never started (a
// stand-in opener on PATH would report the link opened).
void TestFailureMessages::supportLinkNobodyHandles()
{
    QTemporaryDir xdg;
    const QString opened = xdg.filePath(QStringLiteral("opened.txt"));
    QDir().mkpath(xdg.filePath(QStringLiteral("bin")));
    QFile opener(xdg.filePath(QStringLiteral("bin/xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\necho \"$@\" >> '" + opened.toUtf8() + "'\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", xdg.filePath(QStringLiteral("bin")).toUtf8() + ':' + path);
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        qputenv(variable, xdg.filePath(QString::fromLatin1(variable)).toUtf8());
    qputenv("XDG_DATA_DIRS", xdg.filePath(QStringLiteral("share")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", xdg.filePath(QStringLiteral("etc")).toUtf8());

    Interface ui([](Interface &ui) { signIn(ui, QStringLiteral("09120000104")); });
    QVERIFY(ui.window);
    QTRY_VERIFY(ui.shown(QStringLiteral("mainShell")));
    ui.openTab(QStringLiteral("settings"));
    QTRY_VERIFY(ui.shown(QStringLiteral("supportCall")));
    QMetaObject::invokeMethod(ui.shown(QStringLiteral("supportCall")), "clicked");
    QTRY_COMPARE(ui.snackBar(), u(settingstexts::openFailed));
    QTest::qWait(200);
    QVERIFY(!QFile::exists(opened));

    // Offscreen there is no opener to start; what decides is the desktop's list of handlers, read anew each time.
    QCOMPARE(desktopHandlesScheme(QStringLiteral("sms")), std::optional<bool>(false));
    const QString apps = xdg.filePath(QStringLiteral("XDG_DATA_HOME/applications"));
    QDir().mkpath(apps);
    QFile entry(apps + QStringLiteral("/texter.desktop"));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Texter\nExec=texter %u\nMimeType=x-scheme-handler/sms;\n");
    entry.close();
    QCOMPARE(desktopHandlesScheme(QStringLiteral("sms")), std::optional<bool>(true));
    QCOMPARE(desktopHandlesScheme(QStringLiteral("tel")), std::optional<bool>(false));
    qputenv("PATH", path);
}

// A sync answered 401 whose refresh the service refuses (another device closed this session): the login page
// says why, the unsent task is kept in a file named by the account, and signing in to that account again brings
// it back into the store (and to the service), after which the file is gone.
void TestFailureMessages::sessionEndedByTheService()
{
    const QString phone = QStringLiteral("09120000105");
    Interface ui([&](Interface &ui) { signIn(ui, phone); });
    QVERIFY(ui.window);
    QTRY_VERIFY(ui.shown(QStringLiteral("mainShell")));
    Services &services = *ui.rig.services;
    QTRY_VERIFY(services.session().hasProfile());
    const QString account = services.session().profile()->id;
    QVERIFY(!account.isEmpty());

    // Another device of the account signs every other device out.
    test::MemorySecretStore otherStore;
    TokenStorage otherTokens(otherStore);
    ApiClient::Options options = ApiClient::defaultOptions();
    ApiClient other(otherTokens, options);
    test::signInToDevService(other, otherTokens, phone);
    test::resultOf(other.del(QStringLiteral("/me/sessions")));

    // Work that cannot reach the service any more.
    Task task;
    task.id = QStringLiteral("kept-task");
    task.title = QStringLiteral("کار نرسیده");
    task.date = QStringLiteral("2026-12-15");
    ui.rig.store->saveTask(task);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("never reached the service were kept in")));
    services.planner().sync();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shown(QStringLiteral("loginScreen")), 10000);
    QTRY_COMPARE(ui.shown(QStringLiteral("sessionEndedNotice")) ? ui.shown(QStringLiteral("sessionEndedNotice"))->property("text").toString()
                                                                : QString(),
                 u(logintexts::sessionEnded));
    QTRY_COMPARE(unsentArchivesOf(*ui.rig.store, account).size(), 1);
    QVERIFY(QFileInfo(unsentArchivesOf(*ui.rig.store, account).first()).fileName().contains(account));
    QVERIFY(!ui.rig.store->record(RecordBox::Tasks, task.id));

    // The same account signs in again: the task is back in the store, sent, and the file is gone.
    test::resultOf(services.auth().requestOtp(phone));
    const auto profile = test::resultOf(services.auth().verifyOtp(phone, QString::fromLatin1(test::DevServiceProcess::code)));
    services.session().onLoggedIn(profile);
    QTRY_VERIFY(!ui.shown(QStringLiteral("loginScreen")));
    QVERIFY(services.session().endedNotice().isEmpty());
    QVERIFY(ui.rig.store->record(RecordBox::Tasks, task.id));
    QVERIFY(unsentArchivesOf(*ui.rig.store, account).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(ui.rig.store->dirtyIds(QStringLiteral("dirty_tasks")).isEmpty(), 10000);
}

// On the birthday at 09:00 the shell opens the greeting page over everything.
void TestFailureMessages::birthdayGreetingOpens()
{
    Interface ui([](Interface &ui) {
        // The shell's open sequence as the start-up wires it, on the rig's clock: 09:00 on the birthday.
        MainShellController::setClock(&ui.rig.clock);
        Services *services = ui.rig.services.get();
        MainShellController::setStepsFactory([services] { return shellOpenSteps(*services); });
        signIn(ui, QStringLiteral("09120000106"));
        const QDate today = ui.rig.clock.now().date();
        test::resultOf(ui.rig.services->api().patch(
            QStringLiteral("/me"), Json{{"birthDate", today.addYears(-20).toString(Qt::ISODate).toStdString()}}));
    });
    QVERIFY(ui.window);
    QTRY_VERIFY(ui.shown(QStringLiteral("mainShell")));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shown(QStringLiteral("birthdayScreen")), 10000);
    QVERIFY(ui.shown(QStringLiteral("birthdayTitle"))->property("text").toString().contains(u("سارا")));
    MainShellController::setClock(nullptr);
    MainShellController::setStepsFactory({});
}

// Now playing: a tap on the artist opens the artist's songs. Then, from the music tab, the sign-out: the login
// page and not one QML warning on the way (init() fails the test on any).
void TestFailureMessages::artistTapThenSignOutFromMusic()
{
    Interface ui([](Interface &ui) { signIn(ui, QStringLiteral("09120000107")); });
    QVERIFY(ui.window);
    QTRY_VERIFY(ui.shown(QStringLiteral("mainShell")));
    QProcess script;
    const QString folder = ui.rig.dir.filePath(QStringLiteral("Music"));
    script.start(QStringLiteral("python3"), {QStringLiteral(VORELA_SOURCE_DIR "/scripts/make_music_folder.py"), folder});
    QVERIFY(script.waitForFinished(60'000) && script.exitCode() == 0);

    ui.openTab(QStringLiteral("music"));
    QTRY_VERIFY(ui.shown(QStringLiteral("musicPickFolder")));
    MusicLibraryController &library = ui.rig.services->musicLibrary();
    QMetaObject::invokeMethod(ui.shown(QStringLiteral("musicPickFolder")), "clicked");
    QTRY_VERIFY(library.picking());
    library.answerFolderPick(QUrl::fromLocalFile(folder));
    QTRY_VERIFY_WITH_TIMEOUT(library.status() == MusicLibraryController::Ready && ui.shown(QStringLiteral("songTile_0")), 20000);
    PlayerController &player = ui.rig.services->player();
    ui.click(ui.shown(QStringLiteral("songTile_0")));
    QTRY_VERIFY(player.hasSong());
    ui.click(ui.shown(QStringLiteral("miniTitle")));
    QTRY_VERIFY(ui.shown(QStringLiteral("nowPlayingArtist")));
    QQuickItem *artist = ui.shown(QStringLiteral("nowPlayingArtist"));
    const QString name = artist->property("text").toString();
    QTRY_COMPARE(ui.depth(), 2);
    ui.click(artist);
    QTRY_VERIFY(ui.shown(QStringLiteral("songGroupScreen")));
    QCOMPARE(ui.shown(QStringLiteral("groupTitle"))->property("text").toString(), name);

    QMetaObject::invokeMethod(ui.window, "popToFirstPage");
    QTRY_COMPARE(ui.depth(), 1);
    test::resultOf(ui.rig.services->session().logout());
    QTRY_VERIFY(ui.shown(QStringLiteral("loginScreen")));
    QTest::qWait(300); // bindings of the screens that went, re-evaluated once more
}

QTEST_MAIN(TestFailureMessages)
#include "tst_failure_messages.moc"
