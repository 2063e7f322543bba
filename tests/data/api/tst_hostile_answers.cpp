// Hostile and broken answers from the service, through the real client and the planner repository's sync against
// the scripted loopback server: each ends as a clear error, a skipped record or a stored one, and the store keeps
// everything else. Also media downloads whose size is not the one the list announced (the reader's own cases are
// in tst_json_parse).
#include "data/api/api_client.h"
#include "data/api/api_texts.h"
#include "data/api/token_storage.h"
#include "data/local/local_store.h"
#include "data/models/media_item.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/planner_repository.h"

#include "future_wait.h"
#include "memory_secret_store.h"
#include "planner_records.h"
#include "test_http_server.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace vorela;
using namespace vorela::testing;
using vorela::test::failureOf;
using vorela::test::MemorySecretStore;
using vorela::test::TestHttpServer;
using vorela::test::waitFor;

namespace {

QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

QByteArray manyKeys(int count)
{
    QByteArray out = "{";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        out += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i);
    }
    return out + "}";
}

QByteArray task(const QByteArray &id, const QByteArray &titleJson)
{
    return R"({"id":")" + id + R"(","title":)" + titleJson + R"(,"date":"2025-03-21"})";
}

// A task map written out field by field, for answers with one odd value.
QByteArray rawTask(const QByteArray &id, const QByteArray &fields)
{
    return R"({"id":")" + id + R"(",)" + fields + "}";
}

QByteArray syncAnswer(const QList<QByteArray> &tasks)
{
    return R"({"tasks":[)" + tasks.join(',') + R"(],"categories":[],"serverTime":"2025-03-21T08:02:00.000Z"})";
}

// Put in front of an answer that is then cut: a cut answer is never read for a message to show.
const QByteArray kPlantedMessage = R"({"message":"پیامی از پاسخی ناتمام"})";

// How the scripted service answers one row.
enum class Delivery { Whole, HugeLength, ChunkedPastCap, Drip };

struct Rig
{
    QTemporaryDir dir;
    LocalStore store{dir.path()};
    MemorySecretStore secrets;
    TokenStorage tokens{secrets};
    std::unique_ptr<ApiClient> client;
    ManualClock clock{QDateTime(QDate(2025, 3, 21), QTime(9, 0))};
    std::unique_ptr<PlannerRepository> repository;

    explicit Rig(const QString &base)
    {
        store.init();
        ApiClient::Options options = ApiClient::defaultOptions();
        options.baseUrl = QUrl(base);
        options.maxBodyBytes = 16 * 1024 * 1024;
        options.receiveTimeoutMs = 800;
        options.requestDeadlineMs = 2000;
        client = std::make_unique<ApiClient>(tokens, options);
        repository = std::make_unique<PlannerRepository>(*client, store, [] { return quint64(1); }, clock);
    }
};

} // namespace

class TestHostileAnswers : public QObject
{
    Q_OBJECT
private slots:
    void syncAnswers_data();
    void syncAnswers();
    void answersAreReadOffTheWindowThread();

    void downloadsOfAnotherSize_data();
    void downloadsOfAnotherSize();
};

void TestHostileAnswers::syncAnswers_data()
{
    QTest::addColumn<int>("delivery");
    QTest::addColumn<QByteArray>("body");
    // Empty: the sync fails with this text; otherwise the sync succeeds and these tasks are stored.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<int>("titleLength"); // of the stored task "t", when stored
    QTest::addColumn<QString>("badTitle");  // of the stored task "bad"; null when it must not be stored
    QTest::addColumn<int>("badChecklist");  // its checklistTotal, when stored

    const QString communication = api_texts::communicationError();
    const QByteArray normal = task("t", R"("از سرویس")");
    QTest::newRow("deep nesting in a field")
        << int(Delivery::Whole) << syncAnswer({task("t", nested(100000))}) << communication << QStringList() << 0 << QString() << 0;
    QTest::newRow("100000 keys") << int(Delivery::Whole) << manyKeys(100000) << communication << QStringList() << 0 << QString() << 0;
    QTest::newRow("announced length over the cap")
        << int(Delivery::HugeLength) << QByteArray() << communication << QStringList() << 0 << QString() << 0;
    QTest::newRow("chunked body past the cap")
        << int(Delivery::ChunkedPastCap) << QByteArray() << communication << QStringList() << 0 << QString() << 0;
    QTest::newRow("slow drip") << int(Delivery::Drip) << QByteArray() << communication << QStringList() << 0 << QString() << 0;
    QTest::newRow("id over 255 bytes is skipped")
        << int(Delivery::Whole) << syncAnswer({task(QByteArray(300, 'x'), R"("بلند")"), normal}) << QString()
        << QStringList{QStringLiteral("keep"), QStringLiteral("t")} << 8 << QString() << 0;
    QTest::newRow("10 MB title is stored as sent")
        << int(Delivery::Whole) << syncAnswer({task("t", '"' + QByteArray(10 * 1000 * 1000, 'a') + '"')})
        << QString() << QStringList{QStringLiteral("keep"), QStringLiteral("t")} << 10 * 1000 * 1000 << QString() << 0;

    // One odd record beside a normal one: bad text is repaired and stored, a value that cannot be held skips
    // only its record, and the normal task is stored either way.
    const QStringList withBad{QStringLiteral("bad"), QStringLiteral("keep"), QStringLiteral("t")};
    const QStringList withoutBad{QStringLiteral("keep"), QStringLiteral("t")};
    const QString fffd(QChar(0xFFFD));
    const auto row = [&](const char *name, const QByteArray &bad, const QStringList &stored, const QString &title,
                         int checklist) {
        QTest::newRow(name) << int(Delivery::Whole) << syncAnswer({bad, normal}) << QString() << stored << 8 << title
                            << checklist;
    };
    row("half an emoji (a lone surrogate escape)", task("bad", R"("a\ud83db")"), withBad, "a" + fffd + "b", 1);
    row("a lone low surrogate escape", task("bad", R"("\ude00z")"), withBad, fffd + "z", 1);
    row("a whole emoji in escapes", task("bad", R"("\ud83d\ude00")"), withBad, QString::fromUtf8("\xF0\x9F\x98\x80"), 1);
    row("an invalid byte", task("bad", "\"a\xFF\xFE" "b\""), withBad, "a" + fffd + fffd + "b", 1);
    row("an overlong encoding", task("bad", "\"a\xC0\xAF" "b\""), withBad, "a" + fffd + fffd + "b", 1);
    row("an emoji cut in half", task("bad", "\"a\xF0\x9F\x98\""), withBad, "a" + fffd, 1);
    row("an encoded surrogate", task("bad", "\"\xED\xA0\xBD" "b\""), withBad, fffd + fffd + fffd + "b", 1);
    row("a number past a double", rawTask("bad", R"("title":"x","date":"2025-03-21","checklistTotal":1e999)"),
        withoutBad, QString(), 0);
    row("a number past a double, deep in the record",
        rawTask("bad", R"("title":"x","date":"2025-03-21","weekdays":[1,-2.5E+400])"), withoutBad, QString(), 0);
    row("a negative checklist count", rawTask("bad", R"("title":"x","date":"2025-03-21","checklistTotal":-5)"),
        withBad, "x", 1);
    row("a date past year 9999", rawTask("bad", R"("title":"x","date":"99999-01-01")"), withoutBad, QString(), 0);
    row("a day that does not exist", rawTask("bad", R"("title":"x","date":"2025-02-30")"), withoutBad, QString(), 0);
    row("a date-time is cut to its day", rawTask("bad", R"("title":"x","date":"2024-02-29T23:00:00Z")"), withBad,
        "x", 1);
}

void TestHostileAnswers::syncAnswers()
{
    QFETCH(int, delivery);
    QFETCH(QByteArray, body);
    QFETCH(QString, failure);
    QFETCH(QStringList, stored);
    QFETCH(int, titleLength);
    QFETCH(QString, badTitle);
    QFETCH(int, badChecklist);

    TestHttpServer server;
    QList<TestHttpServer::ExchangePtr> open;
    auto drip = std::make_unique<QTimer>();
    bool normalNext = false;
    server.setHandler([&](const TestHttpServer::Request &, const TestHttpServer::ExchangePtr &exchange) {
        open << exchange;
        if (normalNext) {
            exchange->reply(200, syncAnswer({task("after", R"("بعدی")")}));
            return;
        }
        switch (Delivery(delivery)) {
        case Delivery::Whole:
            exchange->reply(200, body);
            break;
        case Delivery::HugeLength:
            // Says 4 GB and sends a little: refused at the head, without waiting for the rest.
            exchange->writeRaw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 4000000000\r\n\r\n{");
            break;
        case Delivery::ChunkedPastCap: {
            // A message in front, then blanks: a whole JSON text up to the cap, whose message must not be shown.
            exchange->beginStream(200, "application/json");
            exchange->sendChunk(kPlantedMessage);
            const QByteArray piece(1024 * 1024, ' ');
            for (int i = 0; i < 40 && exchange->isOpen(); ++i)
                exchange->sendChunk(piece);
            break;
        }
        case Delivery::Drip:
            // A byte well within the idle time-out, for ever: only the deadline ends it.
            exchange->beginStream(200, "application/json");
            exchange->sendChunk(kPlantedMessage);
            QObject::connect(drip.get(), &QTimer::timeout, drip.get(), [exchange] {
                if (exchange->isOpen())
                    exchange->sendChunk(" ");
            });
            drip->start(200);
            break;
        }
    });

    Rig rig(server.origin());
    rig.store.saveTask(makeTask(QStringLiteral("keep"), QStringLiteral("محلی")), false);
    rig.store.set(QStringLiteral("last_sync"), "2025-03-21T08:01:00.000Z");
    rig.store.set(QStringLiteral("synced_spaces"), "daily,study,notes,money,books");

    QElapsedTimer timer;
    timer.start();
    QFuture<void> synced = rig.repository->sync();
    if (failure.isEmpty()) {
        QVERIFY(waitFor(synced, 60000));
        try {
            synced.waitForFinished(); // rethrows a failure
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        QCOMPARE(rig.store.boxFor(RecordBox::Tasks).keys(), stored);
        QCOMPARE(int(rig.store.task(QStringLiteral("t"))->title.size()), titleLength);
        if (!badTitle.isNull()) {
            const auto bad = rig.store.task(QStringLiteral("bad"));
            QVERIFY(bad);
            QCOMPARE(bad->title, badTitle);
            QCOMPARE(bad->checklistTotal, badChecklist);
        }
        QCOMPARE(rig.store.get(QStringLiteral("last_sync")), Json("2025-03-21T08:02:00.000Z"));
        return;
    }

    const auto error = failureOf<ApiException>(synced, 30000);
    QVERIFY(error);
    QCOMPARE(error->message(), failure);
    QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
    drip.reset();
    // Nothing of the answer reached the store; the last sync stays where it was.
    QCOMPARE(rig.store.boxFor(RecordBox::Tasks).keys(), QStringList{QStringLiteral("keep")});
    QCOMPARE(rig.store.get(QStringLiteral("last_sync")), Json("2025-03-21T08:01:00.000Z"));
    // The next sync goes out and is merged. Under load the server's side of the refused connection may still be
    // closing when the next attempt starts, so one more attempt is allowed; what matters is that none is blocked.
    normalNext = true;
    for (int attempt = 1;; ++attempt) {
        QFuture<void> next = rig.repository->sync();
        QVERIFY(waitFor(next, 20000));
        try {
            next.waitForFinished();
            break;
        } catch (const std::exception &e) {
            if (attempt == 2)
                QFAIL(e.what());
        }
    }
    QCOMPARE(rig.store.boxFor(RecordBox::Tasks).keys(), (QStringList{QStringLiteral("after"), QStringLiteral("keep")}));
}

void TestHostileAnswers::answersAreReadOffTheWindowThread()
{
    // A 30 MB answer of bytes that are not UTF-8 (repaired into 90 MB of U+FFFD) is read while a 16 ms timer on
    // this thread keeps its beat (at most one tick later than 50 ms, and that one by less than 400 ms); and the reader's own console line about a dropped record comes from another
    // thread than this one.
    // The scripted server shares this thread, so it sends the 30 MB a megabyte at a time as the connection takes
    // them: what is timed is the client's share of the thread.
    const QByteArray piece(1000 * 1000, '\xFF');
    const QByteArray overflowing = R"({"items":[{"n":1e999},{"n":1}]})";
    TestHttpServer server;
    QTimer feeder;
    server.setHandler([&](const TestHttpServer::Request &request, const TestHttpServer::ExchangePtr &exchange) {
        if (!request.path.contains("bad")) {
            exchange->reply(200, overflowing);
            return;
        }
        exchange->beginStream(200, "application/json");
        exchange->sendChunk(R"({"items":[{"title":")");
        auto sent = std::make_shared<int>(0);
        QObject::connect(&feeder, &QTimer::timeout, &feeder, [exchange, sent, &piece, &feeder] {
            if (!exchange->isOpen() || exchange->unsentBytes() > 2 * piece.size())
                return;
            if (++*sent <= 30) {
                exchange->sendChunk(piece);
            } else {
                exchange->sendChunk(R"("}]})");
                exchange->endStream();
                feeder.stop();
            }
        });
        feeder.start(1);
    });
    MemorySecretStore secrets;
    TokenStorage tokens(secrets);
    ApiClient::Options options = ApiClient::defaultOptions();
    options.baseUrl = QUrl(server.origin());
    ApiClient client(tokens, options);

    static QThread *loggedOn = nullptr;
    loggedOn = nullptr;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        if (m.startsWith(QLatin1String("JSON: skipped")))
            loggedOn = QThread::currentThread();
    });
    QFuture<Json> small = client.get(QStringLiteral("/overflowing"));
    const bool smallDone = waitFor(small, 20000);
    qInstallMessageHandler(previous);
    QVERIFY(smallDone);
    QCOMPARE(QByteArray::fromStdString(small.result().dump()), QByteArray(R"({"items":[{"n":1}]})"));
    QVERIFY(loggedOn);
    QVERIFY(loggedOn != QThread::currentThread());

    QFuture<Json> large = client.get(QStringLiteral("/bad"));
    QElapsedTimer beat;
    QList<qint64> late;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(16);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        if (ticks++ > 0 && beat.elapsed() > 50)
            late << beat.elapsed();
        beat.restart();
    });
    beat.start();
    timer.start();
    QVERIFY(waitFor(large, 60000));
    timer.stop();
    const Json answer = large.takeResult();
    QCOMPARE(answer["items"][0]["title"].get_ref<const std::string &>().size(), std::size_t(90 * 1000 * 1000));
    // One long stall is one late tick: the longest gap is bounded too (reading the body here takes seconds).
    QVERIFY2(late.size() <= 1 && (late.isEmpty() || late.first() < 400), qPrintable(QStringLiteral("%1 ticks, late: %2").arg(ticks).arg([&] {
                 QStringList out;
                 for (qint64 ms : late)
                     out << QString::number(ms);
                 return out.join(QLatin1String(", "));
             }())));
}

void TestHostileAnswers::downloadsOfAnotherSize_data()
{
    QTest::addColumn<int>("sent");     // bytes the first answer holds
    QTest::addColumn<qint64>("sizeBytes"); // announced by the list; -1: none
    QTest::addColumn<bool>("kept");

    QTest::newRow("shorter than announced") << 500 << qint64(1000) << false;
    QTest::newRow("longer than announced") << 3 * 1024 * 1024 << qint64(1000) << false;
    QTest::newRow("as announced") << 1000 << qint64(1000) << true;
    QTest::newRow("nothing announced") << 500 << qint64(-1) << true;
}

void TestHostileAnswers::downloadsOfAnotherSize()
{
    QFETCH(int, sent);
    QFETCH(qint64, sizeBytes);
    QFETCH(bool, kept);

    TestHttpServer server;
    int requests = 0;
    server.setHandler([&](const TestHttpServer::Request &, const TestHttpServer::ExchangePtr &exchange) {
        // The first answer is the odd one; later ones are what the list announced.
        const int size = requests++ == 0 ? sent : 1000;
        exchange->reply(200, QByteArray(size, 'm'), {}, "audio/mpeg");
    });
    Rig rig(server.origin());
    ContentRepository content(*rig.client, rig.store, rig.dir.filePath(QStringLiteral("media")));
    MediaItem item{QStringLiteral("m1"), QStringLiteral("باران"), server.url(QStringLiteral("/m1.mp3"))};
    if (sizeBytes >= 0)
        item.sizeBytes = sizeBytes;
    const QString folder = rig.dir.filePath(QStringLiteral("media/sounds"));

    QFuture<QString> first = content.downloadSound(item);
    if (!kept) {
        QVERIFY(failureOf<TransportError>(first, 20000));
        // Nothing is left to be taken for a whole file: no file, no partial file.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        // The next request fetches it again, and gets the announced file.
        QFuture<QString> again = content.downloadSound(item);
        QVERIFY(waitFor(again, 20000));
        QCOMPARE(QFileInfo(again.result()).size(), qint64(1000));
        QCOMPARE(requests, 2);
        return;
    }
    QVERIFY(waitFor(first, 20000));
    QCOMPARE(QFileInfo(first.result()).size(), qint64(sent));
    // A kept file is taken as it is.
    QFuture<QString> again = content.downloadSound(item);
    QVERIFY(waitFor(again, 20000));
    QCOMPARE(requests, 1);
}

QTEST_GUILESS_MAIN(TestHostileAnswers)
#include "tst_hostile_answers.moc"
