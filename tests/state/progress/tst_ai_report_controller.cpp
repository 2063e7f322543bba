// The AI report card's state against a scripted server: the report streams in, is saved with its time and comes
// back for its range; every failure shows its message under the partial text and saves nothing; an answer that
// outlives its card or its account's store is dropped. Also the saved map's rules and the report's line layout.

#include "core/clock.h"
#include "data/api/api_texts.h"
#include "data/repositories/content_repository.h"
#include "state/progress/ai_report_controller.h"
#include "state/progress/progress_screen_texts.h"
#include "state/progress/progress_view_model.h"

#include "client_rig.h"
#include "test_http_server.h"

#include <QtTest>

using namespace vorela;
using vorela::test::ClientRig;
using vorela::test::TestHttpServer;
namespace texts = vorela::progress_screen_texts;

namespace {

// A fixed start: the week around it runs 2025-10-11 to 2025-10-17, and the times expected below
// are this one plus whatever a test adds to the clock.
const QDateTime kNow(QDate(2025, 10, 15), QTime(9, 0));
const QString kReports = QStringLiteral("ai_reports");

// One event as the server streams it: a `data: ` line and the blank line that closes it. Going
// through Json escapes line breaks in the text, so "a\nb" stays on one data line instead of
// splitting the event in two.
QByteArray delta(const QString &text)
{
    return "data: " + QByteArray::fromStdString(Json{{"delta", text.toStdString()}}.dump()) + "\n\n";
}

// A card over the current week, with the server holding each report request for the test to answer.
struct CardRig
{
    // The order of these members matters. The client takes its origin from the running server, and
    // the card works with content, store, clock and view, so it is declared last and destroyed
    // first.
    TestHttpServer server;
    // The latest report request, null until one arrives. Tests write the answer through it, piece
    // by piece.
    TestHttpServer::ExchangePtr held;
    ClientRig client{server.origin()};
    ContentRepository content{client.api, client.store};
    ManualClock clock{kNow};
    ProgressViewModel view{clock};
    // Held by pointer so that a test can destroy the card in the middle of an answer while the
    // server, store and view live on.
    std::unique_ptr<AiReportController> card;

    CardRig()
    {
        client.signIn();
        // A report request is kept and its stream opened with no text yet, so each test decides
        // when text arrives and how the answer ends. Other paths get a 404 at once.
        server.setHandler([this](const auto &request, const auto &exchange) {
            if (request.path != "/ai/report") {
                exchange->reply(404, "{}");
                return;
            }
            held = exchange;
            exchange->beginStream();
        });
        card = std::make_unique<AiReportController>(content, client.store, clock);
        card->setView(&view);
    }

    // Returns once the request has reached the server, or false if the wait times out. The old
    // exchange is dropped first; otherwise a second ask in the same test would find it and return
    // before the new request arrived.
    bool ask()
    {
        held.reset();
        card->ask();
        return QTest::qWaitFor([this] { return held != nullptr; });
    }
    // The whole map of saved reports, null as long as none was stored. A null here is how the
    // tests show that nothing was saved.
    Json saved() const { return client.store.get(kReports); }
};

} // namespace

// Each slot that needs a card builds its own rig, so no saved report or held answer carries over
// from one test to the next.
class TestAiReportController : public QObject
{
    Q_OBJECT
private slots:
    void streamsThenSavesWithItsTime()
    {
        CardRig rig;
        // The key joins the period with the first and last day of the range, Saturday to Friday,
        // so each range has its own saved report.
        QCOMPARE(rig.card->key(), QStringLiteral("daily|week|2025-10-11|2025-10-17"));
        QCOMPARE(rig.card->title(), QStringLiteral("گزارش هوشمند این هفته"));
        QVERIFY(rig.ask());
        QVERIFY(rig.card->isLoading());
        const Json sent = Json::parse(rig.server.requests.last().body.toStdString());
        QCOMPARE(sent.at("period").get<std::string>(), std::string("week"));

        // This piece stops in the middle of a word. The next one brings the rest, and the two must
        // join with nothing put between them.
        rig.held->sendChunk(delta("## گزا"));
        QTRY_COMPARE(rig.card->text(), QStringLiteral("## گزا"));
        QVERIFY(rig.card->isLoading());
        // Two events in one chunk: both must be read, in order. The trailing space and line break
        // show while the answer runs and are trimmed when it is saved.
        rig.held->sendChunk(delta("رش\n- یک ۲") + delta(" \n"));
        QTRY_COMPARE(rig.card->text(), QStringLiteral("## گزارش\n- یک ۲ \n"));
        QVERIFY(rig.saved().is_null());

        // The clock moves before the stream ends, so the saved time tells which moment is
        // recorded: 09:00:05, when the answer was complete, and not 09:00:00, when it was asked
        // for.
        rig.clock.advanceSeconds(5);
        rig.held->endStream();
        QTRY_VERIFY(!rig.card->isLoading());
        QCOMPARE(rig.card->error(), QString());
        QVERIFY(rig.card->hasTime());
        QCOMPARE(rig.card->timeText(), QStringLiteral("همین الان"));
        const Json entry = rig.saved().at(rig.card->key().toStdString());
        QCOMPARE(QString::fromStdString(entry.at("text").get<std::string>()), QStringLiteral("## گزارش\n- یک ۲"));
        QCOMPARE(QString::fromStdString(entry.at("at").get<std::string>()), QStringLiteral("2025-10-15T09:00:05.000"));

        // A new card on the same range starts from the saved report.
        AiReportController again(rig.content, rig.client.store, rig.clock);
        // Setting the view is enough to load the saved report; this card sends no request.
        again.setView(&rig.view);
        QVERIFY(again.hasText());
        QCOMPARE(again.at(), std::optional<QDateTime>(kNow.addSecs(5)));
    }

    // Moving to another range mid-answer: that range's own report shows, the loading row stays, and the answer is
    // saved under the key it was asked for and shows there on return.
    void rangeSwitchMidAnswer()
    {
        CardRig rig;
        const QString thisWeek = rig.card->key();
        // A short visit to last week to learn its key, so that a report can be planted under it.
        // The view returns to this week before asking.
        rig.view.previous();
        const QString lastWeek = rig.card->key();
        rig.client.store.set(kReports, Json{{lastWeek.toStdString(), {{"text", "پیشین"}, {"at", "nonsense"}}}});
        rig.view.next();
        QVERIFY(rig.ask());
        rig.held->sendChunk(delta("این هفته"));
        QTRY_VERIFY(rig.card->hasText());

        rig.view.previous();
        // The partial answer belongs to this week, so last week shows its own saved text, while
        // loading stays true because the request is still running.
        QCOMPARE(rig.card->text(), QStringLiteral("پیشین"));
        QVERIFY(!rig.card->hasTime()); // an unreadable time: the text without it
        QVERIFY(rig.card->isLoading());
        // Text that arrives while another range is on screen must still be added to the answer it
        // belongs to. Without it, this week would later read "این هفته" and lack its last word.
        rig.held->sendChunk(delta(" تمام"));
        rig.held->endStream();
        QTRY_VERIFY(!rig.card->isLoading());
        QCOMPARE(rig.card->text(), QStringLiteral("پیشین"));

        rig.view.next();
        QCOMPARE(rig.card->key(), thisWeek);
        QCOMPARE(rig.card->text(), QStringLiteral("این هفته تمام"));
        QVERIFY(rig.card->hasTime());
        // The new one was saved last.
        QCOMPARE(QString::fromStdString(std::prev(rig.saved().end()).key()), thisWeek);
    }

    void failuresShowTheirMessageAndSaveNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Whether the connection is broken off or the stream is ended properly after the body.
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text");
        // The server's own message is shown word for word. The first event's text has already
        // arrived and stays on screen in this and all the following rows.
        QTest::newRow("error event") << (delta("نیمه") + "data: {\"error\":\"سرویس خسته است\"}\n") << false
                                     << QStringLiteral("سرویس خسته است") << QStringLiteral("نیمه");
        // An empty message would leave the user with no explanation, so the card's general failure
        // text takes its place.
        QTest::newRow("error event without a message") << (delta("نیمه") + "data: {\"error\":\"\"}\n") << false
                                                       << texts::reportFailed << QStringLiteral("نیمه");
        // A delta that is a number is well-formed JSON of the wrong kind. It counts as a
        // communication error and adds nothing to the text.
        QTest::newRow("bad event") << (delta("نیمه") + "data: {\"delta\":7}\n") << false
                                   << api_texts::communicationError() << QStringLiteral("نیمه");
        // The stream ends properly but inside an event. The unfinished "بقی" is not shown, and the
        // answer counts as failed although the connection closed in order.
        QTest::newRow("clean end after half a line") << (delta("نیمه") + "data: {\"delta\":\"بقی") << false
                                                     << api_texts::communicationError() << QStringLiteral("نیمه");
        QTest::newRow("cut") << (delta("نیمه") + "data: {\"delta\":\"بقی") << true << api_texts::communicationError()
                             << QStringLiteral("نیمه");
    }
    void failuresShowTheirMessageAndSaveNothing()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, cut);
        QFETCH(QString, error);
        QFETCH(QString, text);
        CardRig rig;
        // Each row has to log this warning: Qt Test fails a test whose expected message does not
        // come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The streamed answer of /ai/report")));
        QVERIFY(rig.ask());
        rig.held->sendChunk(body);
        if (cut)
            rig.held->cut();
        else
            rig.held->endStream();
        QTRY_VERIFY(!rig.card->isLoading());
        QCOMPARE(rig.card->error(), error);
        QCOMPARE(rig.card->text(), text);
        QVERIFY(!rig.card->hasTime());
        QVERIFY(rig.saved().is_null());

        // The next try starts clean.
        QVERIFY(rig.ask());
        // Both are empty before the new answer has sent any text, so the clearing belongs to
        // asking and does not wait for the first piece.
        QCOMPARE(rig.card->error(), QString());
        QCOMPARE(rig.card->text(), QString());
    }

    // Only white space: saved as empty, so the card offers the first button again.
    void whiteSpaceAnswer()
    {
        CardRig rig;
        QVERIFY(rig.ask());
        rig.held->sendChunk(delta(" \n\t "));
        rig.held->endStream();
        QTRY_VERIFY(!rig.card->isLoading());
        QVERIFY(!rig.card->hasText());
        QVERIFY(rig.card->lines().isEmpty());
        // The entry exists with an empty text, unlike after a failure, where the map stays null.
        QCOMPARE(rig.saved().at(rig.card->key().toStdString()).at("text").get<std::string>(), std::string());
    }

    // The answer of a card that left the screen is neither shown nor saved, nor is one that outlives its store.
    void lateAnswersAreDropped()
    {
        {
            CardRig rig;
            QVERIFY(rig.ask());
            rig.held->sendChunk(delta("نیمه"));
            QTRY_VERIFY(rig.card->hasText());
            rig.card.reset();
            // Destroying the card must also close its request. The server sees the connection go,
            // so no answer keeps streaming to a card that is gone.
            QTRY_VERIFY(!rig.held->isOpen());
            QVERIFY(rig.saved().is_null());
        }
        {
            CardRig rig;
            QVERIFY(rig.ask());
            rig.held->sendChunk(delta("نیمه"));
            QTRY_VERIFY(rig.card->hasText());
            // Here the card lives on and the stream ends normally; what has gone is the data the
            // report belonged to. Saving it now would put one account's report into a store
            // already cleared for another.
            rig.client.store.clearAll();
            QTest::ignoreMessage(QtWarningMsg, "An AI report arrived after the local data was cleared and is dropped");
            rig.held->endStream();
            QTRY_VERIFY(!rig.card->isLoading());
            QVERIFY(rig.saved().is_null());
        }
    }

    // A report that never stops growing is stopped, kept on screen with a message and not saved.
    void endlessAnswerIsStopped()
    {
        CardRig rig;
        QVERIFY(rig.ask());
        // Nine blocks of 8,192 characters make 73,728, enough to pass the card's limit. The stream
        // is not ended by the test, so loading can stop only because the card gives up by itself.
        const QString block(8 * 1024, QLatin1Char('x'));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The AI report passed")));
        for (int i = 0; i < 9; ++i)
            rig.held->sendChunk(delta(block));
        QTRY_VERIFY(!rig.card->isLoading());
        QCOMPARE(rig.card->error(), texts::reportTooLong);
        QVERIFY(rig.saved().is_null());
    }

    void savedMapKeepsTwentyInSavingOrder()
    {
        // Starts as null, as the store gives it before the first save, so the first call has to
        // make the map.
        Json reports;
        for (int i = 1; i <= 20; ++i)
            reports = AiReportController::withReport(reports, QString("k%1").arg(i), "t", kNow);
        // Renewing one moves it to the newest place and pushes nothing out.
        reports = AiReportController::withReport(reports, "k5", "renewed", kNow);
        // After the renewal the order is k1 to k4, k6 to k20, k5. Taking the old k5 out before
        // adding the new one keeps the size at twenty, so k1 is still there.
        QCOMPARE(reports.size(), size_t(20));
        QCOMPARE(std::prev(reports.end()).key(), std::string("k5"));
        QCOMPARE(reports.begin().key(), std::string("k1"));
        // The 21st drops the oldest.
        reports = AiReportController::withReport(reports, "k21", "t", kNow);
        QCOMPARE(reports.size(), size_t(20));
        QCOMPARE(reports.begin().key(), std::string("k2"));
        QVERIFY(!reports.contains("k1"));
        // The order survives the store's round trip.
        QTemporaryDir dir;
        {
            // The first store is flushed and destroyed before the second opens the same folder, so
            // what comes back was read from disk. A map that sorted its keys on the way would put
            // k10 first instead of k2.
            LocalStore store(dir.path());
            store.init();
            store.set(kReports, reports);
            store.flush();
        }
        LocalStore reopened(dir.path());
        reopened.init();
        const Json back = reopened.get(kReports);
        QCOMPARE(back.size(), size_t(20));
        QCOMPARE(back.begin().key(), std::string("k2"));
        QCOMPARE(std::prev(back.end()).key(), std::string("k21"));
        // A stored value that is not a map starts afresh.
        QCOMPARE(AiReportController::withReport(Json::array({1}), "k", "t", kNow).size(), size_t(1));
    }

    void savedEntriesThatDoNotRead_data()
    {
        // Raw JSON as the store might hold it; the test looks for the key "k" in it.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("timed");
        QTest::newRow("absent") << QByteArray("null") << false << false;
        QTest::newRow("not a map") << QByteArray("[1,2]") << false << false;
        QTest::newRow("entry not a map") << QByteArray(R"({"k":"text"})") << false << false;
        // A report without text is of no use, so it counts as not found even though its time is
        // readable.
        QTest::newRow("entry without text") << QByteArray(R"({"k":{"at":"2025-10-15T09:00:00.000"}})") << false
                                            << false;
        QTest::newRow("text of the wrong kind") << QByteArray(R"({"k":{"text":5}})") << false << false;
        QTest::newRow("time that does not parse") << QByteArray(R"({"k":{"text":"x","at":"yesterday"}})") << true
                                                  << false;
        // A bad time costs only the time. The text is still found and shown without it.
        QTest::newRow("time of the wrong kind") << QByteArray(R"({"k":{"text":"x","at":17}})") << true << false;
        QTest::newRow("complete") << QByteArray(R"({"k":{"text":"x","at":"2025-10-15T09:00:00.123"}})") << true
                                  << true;
    }
    void savedEntriesThatDoNotRead()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, found);
        QFETCH(bool, timed);
        const auto saved = AiReportController::savedReport(Json::parse(stored.toStdString()), "k");
        QCOMPARE(saved.has_value(), found);
        if (saved) {
            QCOMPARE(saved->at.has_value(), timed);
            // The milliseconds must survive as well: .123 comes back as 123.
            if (timed)
                QCOMPARE(*saved->at, QDateTime(QDate(2025, 10, 15), QTime(9, 0, 0, 123)));
        }
    }

    void reportLines_data()
    {
        QTest::addColumn<QString>("text");
        // Each expected line is written as its kind, a colon and its text, so a gap is "gap:" with
        // nothing after it.
        QTest::addColumn<QStringList>("lines"); // kind:text
        QTest::newRow("heading by number signs") << "## هفته" << QStringList{"heading:هفته"};
        QTest::newRow("heading in asterisks") << "  **خلاصه**  " << QStringList{"heading:خلاصه"};
        // The three bullet marks all become the same dash, and the indent before the third is
        // dropped.
        QTest::newRow("bullets") << "- یک\n* دو\n  • سه" << QStringList{"body:— یک", "body:— دو", "body:— سه"};
        // The Latin 2 of the numbering turns into a Persian digit; the ۳ in the text already is
        // one and stays.
        QTest::newRow("numbered line") << "2. قدم بعدی ۳" << QStringList{"body:۲. قدم بعدی ۳"};
        QTest::newRow("bold inside a line") << "این **مهم** است" << QStringList{"body:این مهم است"};
        // Blank lines at either end vanish. The one in the middle, holding just a space, becomes a
        // single gap.
        QTest::newRow("blank lines are gaps") << "\n\nالف\n \nب\n\n" << QStringList{"body:الف", "gap:", "body:ب"};
        // Tags and entities are passed on as plain characters, neither removed nor decoded.
        QTest::newRow("markup stays text") << "<b>x</b> &amp;" << QStringList{"body:<b>x</b> &amp;"};
        QTest::newRow("only white space") << " \n \t" << QStringList{};
    }
    void reportLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QStringList out;
        for (const QVariant &line : AiReportController::reportLines(text)) {
            const QVariantMap map = line.toMap();
            out << map.value("kind").toString() + ':' + map.value("text").toString();
        }
        QCOMPARE(out, lines);
    }
};

QTEST_GUILESS_MAIN(TestAiReportController)
#include "tst_ai_report_controller.moc"
