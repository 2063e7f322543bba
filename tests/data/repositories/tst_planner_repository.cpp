// The planner repository's sync: against the development service where the exchange itself matters, and against a
// scripted server for request shapes, malformed answers and answers held back.
#include "data/api/api_client.h"
#include "data/api/token_storage.h"
#include "data/local/local_store.h"
#include "data/repositories/planner_repository.h"

#include "dev_service_process.h"
#include "future_wait.h"
#include "json_support.h"
#include "memory_secret_store.h"
#include "planner_records.h"
#include "test_http_server.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace vorela;
using namespace vorela::testing;
using vorela::test::DevServiceProcess;
using vorela::test::failureOf;
using vorela::test::MemorySecretStore;
using vorela::test::resultOf;
using vorela::test::TestHttpServer;
using vorela::test::waitFor;

namespace {

const QString kSignature = QStringLiteral("daily,study,notes,money,books");

// One store and one repository over a client; the generation is the rig's own counter.
struct Rig
{
    QTemporaryDir dir;
    LocalStore store{dir.path()};
    MemorySecretStore secrets;
    TokenStorage tokens{secrets};
    std::unique_ptr<ApiClient> client;
    quint64 generation = 1;
    ManualClock clock{QDateTime(QDate(2025, 3, 21), QTime(9, 0))};
    std::unique_ptr<PlannerRepository> repository;

    explicit Rig(const QString &base, qint64 maxBodyBytes = 0)
    {
        store.init();
        ApiClient::Options options = ApiClient::defaultOptions();
        options.baseUrl = QUrl(base);
        if (maxBodyBytes > 0)
            options.maxBodyBytes = maxBodyBytes;
        client = std::make_unique<ApiClient>(tokens, options);
        repository = std::make_unique<PlannerRepository>(*client, store, [this] { return generation; }, clock);
    }

    // What sign-out does to the store.
    void clearStore()
    {
        ++generation;
        store.clearAll();
    }

    QString metaText(const char *key) const
    {
        const Json value = store.get(QString::fromLatin1(key));
        return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QStringLiteral("<none>");
    }
    QStringList storedIds(RecordBox box) const { return store.boxFor(box).keys(); }
};

// A scripted service: answers every /sync with `answer`, or holds the exchanges when `hold` is set.
struct Scripted
{
    TestHttpServer server;
    QByteArray answer = R"({"tasks":[],"categories":[],"serverTime":"2025-03-21T08:01:00.000Z"})";
    int status = 200;
    bool hold = false;
    QList<TestHttpServer::ExchangePtr> held;

    Scripted()
    {
        server.setHandler([this](const TestHttpServer::Request &, const TestHttpServer::ExchangePtr &exchange) {
            if (hold)
                held << exchange;
            else
                exchange->reply(status, answer);
        });
    }
    Json body(qsizetype index = -1) const
    {
        const auto &request = index < 0 ? server.requests.last() : server.requests.at(index);
        return parseJson(request.body);
    }
    bool waitForRequests(qsizetype count)
    {
        return QTest::qWaitFor([&] { return server.requests.size() >= count; }, 10000);
    }
};

QStringList idsOf(const Json &list)
{
    QStringList ids;
    for (const Json &record : list)
        ids << QString::fromStdString(record.at("id").get<std::string>());
    return ids;
}

QByteArray taskJson(const char *id, const char *title = "از سرویس")
{
    return QByteArray(R"({"id":")") + id + R"(","title":")" + title + R"(","date":"2025-03-21"})";
}

} // namespace

class TestPlannerRepository : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void requestShapeAndSince_data();
    void requestShapeAndSince();
    void requestCarriesDirtyRecordsOnly();
    void answers_data();
    void answers();
    void serverTimesNotKept_data();
    void serverTimesNotKept();
    void textsComeBackAsTheyCame_data();
    void textsComeBackAsTheyCame();
    void hugeAnswerFailsAndKeepsEverything();
    void singleFlight();
    void lateAnswerAfterClearIsDropped();
    void unsentRecordsAndLastSend();
    void localChangesAndServerTasks();

    void mergeKeepsUnsentEdits();
    void sinceOnlyUnderTheSignature();
    void mergeWritesOnlyWhatChanged();
    void mergeCutByAFullDiskAdvancesNothing();
    void mergeStoresTheWritersForm();

private:
    QString nextPhone() { return QStringLiteral("0912%1").arg(++m_accounts, 7, 10, QLatin1Char('0')); }
    std::unique_ptr<Rig> serviceRig(const QString &phone)
    {
        auto rig = std::make_unique<Rig>(m_service.origin());
        // The service dates its answers by this machine's clock, which a kept serverTime may not run ahead of.
        rig->clock.set(QDateTime::currentDateTime());
        test::signInToDevService(*rig->client, rig->tokens, phone);
        return rig;
    }

    DevServiceProcess m_service;
    int m_accounts = 0;
};

void TestPlannerRepository::initTestCase() { QVERIFY2(m_service.start(), qPrintable(m_service.error())); }

void TestPlannerRepository::requestShapeAndSince_data()
{
    QTest::addColumn<QByteArray>("syncedSpaces"); // stored JSON value; empty: absent
    QTest::addColumn<QByteArray>("lastSync");
    QTest::addColumn<bool>("sendsSince");
    QTest::newRow("never synced") << QByteArray() << QByteArray() << false;
    QTest::newRow("signature") << QByteArray(R"("daily,study,notes,money,books")") << QByteArray(R"("2025-03-20T10:00:00.000Z")") << true;
    // A last_sync stored before the service's times were checked, which would hold every later sync back.
    QTest::newRow("last_sync far ahead") << QByteArray(R"("daily,study,notes,money,books")")
                                         << QByteArray(R"("9999-12-31T23:59:59.999Z")") << false;
    QTest::newRow("last_sync not a time") << QByteArray(R"("daily,study,notes,money,books")") << QByteArray(R"("S-1")")
                                          << false;
    QTest::newRow("signature, no last_sync") << QByteArray(R"("daily,study,notes,money,books")") << QByteArray()
                                             << false;
    QTest::newRow("older signature") << QByteArray(R"("daily,study")") << QByteArray(R"("2025-03-20T10:00:00.000Z")") << false;
    QTest::newRow("trailing comma") << QByteArray(R"("daily,study,notes,money,books,")") << QByteArray(R"("2025-03-20T10:00:00.000Z")")
                                    << false;
    QTest::newRow("other order") << QByteArray(R"("study,daily,notes,money,books")") << QByteArray(R"("2025-03-20T10:00:00.000Z")")
                                 << false;
    QTest::newRow("capitalised") << QByteArray(R"("Daily,study,notes,money,books")") << QByteArray(R"("2025-03-20T10:00:00.000Z")")
                                 << false;
    QTest::newRow("not a text") << QByteArray("5") << QByteArray(R"("2025-03-20T10:00:00.000Z")") << false;
}

void TestPlannerRepository::requestShapeAndSince()
{
    QFETCH(QByteArray, syncedSpaces);
    QFETCH(QByteArray, lastSync);
    QFETCH(bool, sendsSince);
    Scripted service;
    service.answer = R"({"tasks":[],"categories":[],"serverTime":"2025-03-21T08:05:00.000Z"})";
    Rig rig(service.server.origin());
    if (!syncedSpaces.isEmpty())
        rig.store.set(storekeys::syncedSpaces, parseJson(syncedSpaces));
    if (!lastSync.isEmpty())
        rig.store.set(storekeys::lastSync, parseJson(lastSync));

    resultOf(rig.repository->sync());
    const Json body = service.body();
    QCOMPARE(jsonKeys(body),
             (QStringList{"since", "spaces", "tasks", "categories", "notes", "transactions", "books"}));
    QCOMPARE(body.at("spaces"), (Json{"daily", "study"}));
    for (const char *kind : {"tasks", "categories", "notes", "transactions", "books"})
        QCOMPARE(body.at(kind), Json::array());
    QCOMPARE(body.at("since"), sendsSince ? parseJson(lastSync) : Json(nullptr));

    // The answer's serverTime is kept exactly as sent, under the full signature.
    QCOMPARE(rig.metaText(storekeys::lastSync), QString("2025-03-21T08:05:00.000Z"));
    QCOMPARE(rig.metaText(storekeys::syncedSpaces), kSignature);
    resultOf(rig.repository->sync());
    QCOMPARE(service.body().at("since"), Json("2025-03-21T08:05:00.000Z"));
}

void TestPlannerRepository::requestCarriesDirtyRecordsOnly()
{
    Scripted service;
    Rig rig(service.server.origin());
    rig.store.saveTask(makeTask("quiet"), false);
    rig.repository->saveTask(makeTask("t2"));
    rig.repository->saveTask(makeTask("t1"));
    rig.repository->saveTask(makeTask("t2", "دوباره")); // keeps its first place
    rig.repository->saveCategory(makeColumn("c1", "صبح", "05:30", "09:00"));
    rig.repository->deleteNote(makeNote("n1", "یادداشت"));
    rig.repository->saveTransaction(makeMoney("m1", 250000));
    rig.repository->saveBook(makeBook("b1", "کتاب", 120));
    // An id whose record is gone, and a stored map the reader refuses: neither can be sent.
    rig.store.set(storekeys::dirtyTasks, Json{"t2", "ghost", "t1", "broken"});
    rig.store.saveRecord(RecordBox::Tasks, "broken", Json{{"id", "broken"}}, false);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("PlannerRepository: not sending unreadable tasks record broken - .+"));

    QVERIFY(rig.repository->hasUnsentChanges());
    resultOf(rig.repository->sync());
    const Json body = service.body();
    QCOMPARE(idsOf(body.at("tasks")), (QStringList{"t2", "t1"}));
    QCOMPARE(body.at("tasks")[0], makeTask("t2", "دوباره").toJson());
    QCOMPARE(idsOf(body.at("categories")), QStringList{"c1"});
    QCOMPARE(idsOf(body.at("notes")), QStringList{"n1"});
    QVERIFY(body.at("notes")[0].at("deletedAt").is_string());
    QCOMPARE(idsOf(body.at("transactions")), QStringList{"m1"});
    QCOMPARE(idsOf(body.at("books")), QStringList{"b1"});

    // Everything sent is confirmed; the ghost and the unreadable id no longer keep a retry alive.
    QVERIFY(!rig.repository->hasUnsentChanges());
    QCOMPARE(rig.store.get(storekeys::dirtyTasks), Json::array());
    QVERIFY(rig.store.record(RecordBox::Tasks, "broken")); // left in its box untouched
    QVERIFY(rig.repository->notes().empty());              // the deleted note stays out of the lists

    resultOf(rig.repository->sync());
    QCOMPARE(service.body().at("tasks"), Json::array());
}

void TestPlannerRepository::answers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QStringList>("storedTasks");   // besides the local "mine"
    QTest::addColumn<int>("storedOthers");           // columns, notes, money records and books together
    QTest::addColumn<bool>("mineStaysDirty");
    QTest::addColumn<QStringList>("skipped");        // names in the console lines

    const QByteArray s1 = taskJson("s1"), s2 = taskJson("s2");
    const QByteArray others = R"("categories":[{"id":"c1","title":"صبح"}],)"
                              R"("notes":[{"id":"n1","date":"2025-03-21","text":"x","writtenAt":"2025-03-21T08:00:00.000Z"}],)"
                              R"("transactions":[{"id":"m1","amount":5,"date":"2025-03-21","writtenAt":"2025-03-21T08:00:00Z"}],)"
                              R"("books":[{"id":"b1","title":"ب","totalPages":10,"writtenAt":"2025-03-21T08:00:00Z"}])";
    QTest::newRow("every kind") << "{\"tasks\":[" + s1 + "]," + others + R"(,"serverTime":"2025-03-21T08:04:00.000Z"})" << true
                                << QStringList{"s1"} << 4 << false << QStringList{};
    QTest::newRow("journal lists absent") << "{\"tasks\":[" + s1 + R"(],"categories":[],"serverTime":"2025-03-21T08:04:00.000Z"})" << true
                                          << QStringList{"s1"} << 0 << false << QStringList{};
    QTest::newRow("journal lists null")
        << "{\"tasks\":[" + s1 + R"(],"categories":[],"notes":null,"transactions":null,"books":null,"serverTime":"2025-03-21T08:04:00.000Z"})"
        << true << QStringList{"s1"} << 0 << false << QStringList{};
    QTest::newRow("rejected elements skipped")
        << "{\"tasks\":[" + s1 + R"(,{"id":"newer","title":"x","date":"2025-03-21","repeat":"monthly"},7,)" + s2
               + R"(],"categories":[{"id":"c1"}],"serverTime":"2025-03-21T08:04:00.000Z"})"
        << true << QStringList{"s1", "s2"} << 0 << false << QStringList{"tasks record newer", "tasks record #2",
                                                                         "categories record c1"};
    QTest::newRow("tasks missing") << QByteArray(R"({"categories":[],"serverTime":"2025-03-21T08:04:00.000Z"})") << false << QStringList{}
                                   << 0 << false << QStringList{};
    QTest::newRow("categories missing") << "{\"tasks\":[" + s1 + R"(],"serverTime":"2025-03-21T08:04:00.000Z"})" << false
                                        << QStringList{"s1"} << 0 << false << QStringList{};
    QTest::newRow("categories not a list") << "{\"tasks\":[" + s1 + R"(],"categories":{},"serverTime":"2025-03-21T08:04:00.000Z"})"
                                           << false << QStringList{"s1"} << 0 << false << QStringList{};
    QTest::newRow("notes not a list")
        << "{\"tasks\":[" + s1 + R"(],"categories":[{"id":"c1","title":"صبح"}],"notes":"x","serverTime":"2025-03-21T08:04:00.000Z"})"
        << false << QStringList{"s1"} << 1 << false << QStringList{};
    // A serverTime of the wrong shape is seen before anything of the answer is applied.
    QTest::newRow("serverTime a number") << "{\"tasks\":[" + s1 + "]," + others + R"(,"serverTime":17})" << false
                                         << QStringList{} << 0 << true << QStringList{};
    QTest::newRow("serverTime missing") << "{\"tasks\":[" + s1 + R"(],"categories":[]})" << false
                                        << QStringList{} << 0 << true << QStringList{};
    // Nothing says the service kept what was sent: every dirty mark stays.
    QTest::newRow("answer a list") << QByteArray("[]") << false << QStringList{} << 0 << true << QStringList{};
    QTest::newRow("answer empty") << QByteArray() << false << QStringList{} << 0 << true << QStringList{};
}

void TestPlannerRepository::answers()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, succeeds);
    QFETCH(QStringList, storedTasks);
    QFETCH(int, storedOthers);
    QFETCH(bool, mineStaysDirty);
    QFETCH(QStringList, skipped);
    Scripted service;
    service.answer = answer;
    Rig rig(service.server.origin());
    rig.store.set(storekeys::lastSync, "OLD");
    rig.store.set(storekeys::syncedSpaces, kSignature.toStdString());
    rig.repository->saveTask(makeTask("mine"));
    for (const QString &name : skipped)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("PlannerRepository: skipping " + name
                                                              + " from the service - .+"));

    const QFuture<void> synced = rig.repository->sync();
    QVERIFY(waitFor(synced));
    QCOMPARE(!failureOf<Error>(synced).has_value(), succeeds);
    QCOMPARE(rig.metaText(storekeys::lastSync), succeeds ? QString("2025-03-21T08:04:00.000Z") : QString("OLD"));
    QCOMPARE(rig.metaText(storekeys::syncedSpaces), kSignature);
    QCOMPARE(rig.storedIds(RecordBox::Tasks), QStringList{"mine"} + storedTasks);
    const int others = int(rig.store.boxFor(RecordBox::Categories).size() + rig.store.boxFor(RecordBox::Notes).size()
                           + rig.store.boxFor(RecordBox::Money).size() + rig.store.boxFor(RecordBox::Books).size());
    QCOMPARE(others, storedOthers);
    QCOMPARE(rig.repository->unsentIds(storekeys::dirtyTasks), mineStaysDirty ? QStringList{"mine"} : QStringList{});
    QVERIFY(!rig.repository->isSyncing());
}

// A serverTime text that is no time, or one far after this machine's clock, is never kept: the records of its
// answer are, and the next sync asks from the last time kept, so a change made on the service still arrives.
void TestPlannerRepository::serverTimesNotKept_data()
{
    QTest::addColumn<QByteArray>("serverTime"); // as JSON
    QTest::newRow("far ahead") << QByteArray(R"("9999-12-31T23:59:59.999Z")");
    QTest::newRow("a day and a minute ahead") << QByteArray(R"("2025-03-22T09:01:00.000Z")");
    QTest::newRow("empty") << QByteArray(R"("")");
    QTest::newRow("not a time") << QByteArray(R"("../../etc/passwd\u0000<b>")");
    QTest::newRow("a date alone") << QByteArray(R"("2025-03-21")");
    QTest::newRow("5 MB of nines") << '"' + QByteArray(5 * 1024 * 1024, '9') + '"';
}

void TestPlannerRepository::serverTimesNotKept()
{
    QFETCH(QByteArray, serverTime);
    const QByteArray kept = R"("2025-03-21T08:00:00.000Z")";
    Scripted service;
    Rig rig(service.server.origin(), 64 * 1024 * 1024);
    service.answer = "{\"tasks\":[" + taskJson("s0") + R"(],"categories":[],"serverTime":)" + kept + "}";
    resultOf(rig.repository->sync());

    service.answer = "{\"tasks\":[" + taskJson("s1") + R"(],"categories":[],"serverTime":)" + serverTime + "}";
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("PlannerRepository: the sync answer's serverTime is not kept - .+"));
    resultOf(rig.repository->sync());
    QCOMPARE(rig.storedIds(RecordBox::Tasks), (QStringList{"s0", "s1"}));
    QCOMPARE(rig.store.get(storekeys::lastSync), parseJson(kept));

    // The next sync asks from the kept time, and what changed on the service since then arrives.
    service.answer = "{\"tasks\":[" + taskJson("s2") + R"(],"categories":[],"serverTime":"2025-03-21T08:59:00.000Z"})";
    resultOf(rig.repository->sync());
    QCOMPARE(service.body().at("since"), parseJson(kept));
    QCOMPARE(rig.storedIds(RecordBox::Tasks), (QStringList{"s0", "s1", "s2"}));
    QCOMPARE(rig.metaText(storekeys::lastSync), QString("2025-03-21T08:59:00.000Z"));
}

// A text from the service that holds a byte order mark (at its start, alone, or inside) is stored and sent back
// exactly as it came, also after a local edit of another field.
void TestPlannerRepository::textsComeBackAsTheyCame_data()
{
    QTest::addColumn<QByteArray>("text"); // UTF-8
    QTest::newRow("a mark alone") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("a mark first") << QByteArray("\xEF\xBB\xBF" "abc");
    QTest::newRow("two marks first") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "abc");
    QTest::newRow("a mark inside") << QByteArray("a\xEF\xBB\xBF" "b");
}

void TestPlannerRepository::textsComeBackAsTheyCame()
{
    QFETCH(QByteArray, text);
    const std::string bytes = text.toStdString();
    Scripted service;
    Rig rig(service.server.origin());
    Json task = makeTask("t1", "x").toJson();
    task["title"] = bytes;
    task["description"] = bytes;
    Json short_ = parseJson(taskJson("t2"));
    short_["title"] = bytes; // not in the writer's form: read and written again
    Json note = makeNote("n1", "x").toJson();
    note["text"] = bytes;
    service.answer = QByteArray::fromStdString(
        Json{{"tasks", Json::array({task, short_})}, {"categories", Json::array()}, {"notes", Json::array({note})},
             {"serverTime", "2025-03-21T08:00:00.000Z"}}.dump());
    resultOf(rig.repository->sync());
    QCOMPARE(rig.repository->task("t1")->title.toUtf8(), text);
    QCOMPARE(rig.repository->task("t2")->title.toUtf8(), text);

    // Local edits of other fields: every text goes back byte for byte.
    rig.repository->saveTask(rig.repository->task("t1")->copyWith({.pinned = true}));
    rig.repository->saveTask(rig.repository->task("t2")->copyWith({.pinned = true}));
    const auto notes = rig.repository->notes();
    QCOMPARE(notes.size(), size_t(1));
    Note edited = notes.front();
    edited.date = QStringLiteral("2025-03-20");
    rig.repository->saveNote(edited);
    resultOf(rig.repository->sync());
    const Json body = service.body();
    QCOMPARE(body.at("tasks").size(), size_t(2));
    for (const Json &sent : body.at("tasks"))
        QCOMPARE(QByteArray::fromStdString(sent.at("title").get<std::string>()), text);
    QCOMPARE(QByteArray::fromStdString(body.at("tasks")[0].at("description").get<std::string>()), text);
    QCOMPARE(QByteArray::fromStdString(body.at("notes")[0].at("text").get<std::string>()), text);
}

void TestPlannerRepository::hugeAnswerFailsAndKeepsEverything()
{
    Scripted service;
    QByteArray tasks;
    for (int i = 0; i < 2000; ++i)
        tasks += (i ? "," : "") + taskJson(qPrintable(QStringLiteral("s%1").arg(i)));
    service.answer = "{\"tasks\":[" + tasks + R"(],"categories":[],"serverTime":"2025-03-21T08:04:00.000Z"})";
    Rig rig(service.server.origin(), 64 * 1024);
    rig.repository->saveTask(makeTask("mine"));

    const auto failure = failureOf<ApiException>(rig.repository->sync());
    QVERIFY(failure);
    QCOMPARE(rig.storedIds(RecordBox::Tasks), QStringList{"mine"});
    QCOMPARE(rig.repository->unsentIds(storekeys::dirtyTasks), QStringList{"mine"});
    QCOMPARE(rig.metaText(storekeys::lastSync), QString("<none>"));
}

void TestPlannerRepository::singleFlight()
{
    Scripted service;
    service.hold = true;
    Rig rig(service.server.origin());
    const QFuture<void> first = rig.repository->sync();
    QVERIFY(service.waitForRequests(1));
    QVERIFY(rig.repository->isSyncing());

    const QFuture<void> second = rig.repository->sync();
    QVERIFY(second.isFinished());

    service.held.takeFirst()->reply(200, service.answer);
    resultOf(first);
    QCOMPARE(service.server.requests.size(), 1);
    QVERIFY(!rig.repository->isSyncing());
    service.hold = false;
    resultOf(rig.repository->sync());
    QCOMPARE(service.server.requests.size(), 2);
}

// Sign-out clears the store while a request is out: its answer belongs to the old account and must write nothing
// (records, dirty lists, last_sync, synced_spaces), and it must not hold up the next account's first sync.
void TestPlannerRepository::lateAnswerAfterClearIsDropped()
{
    Scripted service;
    service.hold = true;
    Rig rig(service.server.origin());
    rig.repository->saveTask(makeTask("old-account"));
    const QFuture<void> late = rig.repository->sync();
    QVERIFY(service.waitForRequests(1));

    rig.clearStore();
    rig.repository->saveTask(makeTask("fresh", "حساب تازه"));
    QVERIFY(!rig.repository->isSyncing());
    const QFuture<void> next = rig.repository->sync();
    QVERIFY(service.waitForRequests(2));
    QCOMPARE(idsOf(service.body(1).at("tasks")), QStringList{"fresh"});

    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("dropped a sync answer that came after the local data"));
    service.held.takeFirst()->reply(
        200, "{\"tasks\":[" + taskJson("old-account") + "," + taskJson("fresh", "old copy")
                 + R"(],"categories":[],"serverTime":"2025-03-21T08:06:00.000Z"})");
    QVERIFY(failureOf<StaleSyncError>(late));
    QCOMPARE(rig.storedIds(RecordBox::Tasks), QStringList{"fresh"});
    QCOMPARE(rig.repository->task("fresh")->title, QString("حساب تازه"));
    QCOMPARE(rig.repository->unsentIds(storekeys::dirtyTasks), QStringList{"fresh"});
    QCOMPARE(rig.metaText(storekeys::lastSync), QString("<none>"));
    QCOMPARE(rig.metaText(storekeys::syncedSpaces), QString("<none>"));
    QVERIFY(rig.repository->isSyncing()); // the new account's sync is still under way

    service.held.takeFirst()->reply(200, "{\"tasks\":[" + taskJson("fresh", "حساب تازه")
                                             + R"(],"categories":[],"serverTime":"2025-03-21T08:07:00.000Z"})");
    resultOf(next);
    QCOMPARE(rig.metaText(storekeys::lastSync), QString("2025-03-21T08:07:00.000Z"));
}

void TestPlannerRepository::unsentRecordsAndLastSend()
{
    Scripted service;
    Rig rig(service.server.origin());
    // Nothing unsent: no request.
    resultOf(rig.repository->sendUnsent());
    QCOMPARE(service.server.requests.size(), 0);

    rig.repository->saveTask(makeTask("t1"));
    rig.repository->saveBook(makeBook("b1", "کتاب", 50));
    rig.store.set(storekeys::dirtyNotes, Json{"gone"});
    const Json unsent = rig.repository->unsentRecords();
    QCOMPARE(jsonKeys(unsent), (QStringList{"tasks", "categories", "notes", "transactions", "books"}));
    QCOMPARE(unsent.at("tasks"), (Json{makeTask("t1").toJson()}));
    QCOMPARE(unsent.at("notes"), Json::array());
    QCOMPARE(idsOf(unsent.at("books")), QStringList{"b1"});

    // A sync under way is waited for; what was saved meanwhile goes in one more request.
    service.hold = true;
    const QFuture<void> running = rig.repository->sync();
    QVERIFY(service.waitForRequests(1));
    rig.repository->saveTask(makeTask("t2"));
    const QFuture<void> last = rig.repository->sendUnsent();
    QVERIFY(!last.isFinished());
    service.hold = false;
    service.held.takeFirst()->reply(200, service.answer);
    resultOf(last);
    QVERIFY(running.isFinished());
    QCOMPARE(service.server.requests.size(), 2);
    QCOMPARE(idsOf(service.body().at("tasks")), QStringList{"t2"});
    QVERIFY(!rig.repository->hasUnsentChanges());

    // A refusal does not fail the last send; what was not sent stays listed.
    rig.repository->saveTask(makeTask("t3"));
    service.status = 500;
    service.answer = R"({"message":"x"})";
    QVERIFY(waitFor(rig.repository->sendUnsent()));
    QVERIFY(!failureOf<Error>(rig.repository->sendUnsent()));
    QCOMPARE(idsOf(rig.repository->unsentRecords().at("tasks")), QStringList{"t3"});
}

void TestPlannerRepository::localChangesAndServerTasks()
{
    Scripted service;
    Rig rig(service.server.origin());
    const Note note = makeNote("n1", "متن");
    rig.repository->saveNote(note);
    rig.clock.advanceSeconds(60);
    rig.repository->deleteNote(note);
    const auto stored = Note::fromJson(*rig.store.record(RecordBox::Notes, "n1"));
    QCOMPARE(stored.deletedAt, std::optional<QDateTime>(rig.clock.now()));
    QCOMPARE(stored.text, note.text);
    QVERIFY(rig.repository->notes().empty());
    QCOMPARE(rig.repository->unsentNoteIds(), QStringList{"n1"});

    Book book = makeBook("b1", "کتاب", 10);
    book.currentPage = 12; // as read from the service; deleting must not clamp it
    rig.repository->deleteBook(book);
    QCOMPARE(Book::fromJson(*rig.store.record(RecordBox::Books, "b1")).currentPage, 12);

    // A task from the service lands unless the local copy is unsent.
    rig.repository->saveTask(makeTask("t1", "محلی"));
    QVERIFY(!rig.repository->applyFromServer(makeTask("t1", "سرویس")));
    QCOMPARE(rig.repository->task("t1")->title, QString("محلی"));
    QVERIFY(rig.repository->applyFromServer(makeTask("t2", "سرویس")));
    QCOMPARE(rig.repository->task("t2")->title, QString("سرویس"));
    QCOMPARE(rig.repository->unsentIds(storekeys::dirtyTasks), QStringList{"t1"});
}

// Against the service: a task saved again while its request is out stays dirty, and the answer's copy of it (the
// version that was sent) is not stored over it; the next sync sends it.
void TestPlannerRepository::mergeKeepsUnsentEdits()
{
    const QString phone = nextPhone();
    auto device = serviceRig(phone);
    auto other = serviceRig(phone);
    device->repository->saveTask(makeTask("t", "نسخه ۱"));
    resultOf(device->repository->sync());
    QVERIFY(!device->repository->hasUnsentChanges());

    device->repository->saveTask(makeTask("t", "نسخه ۲"));
    const QFuture<void> synced = device->repository->sync();
    device->repository->saveTask(makeTask("t", "نسخه ۳")); // before the answer can arrive
    resultOf(synced);
    QCOMPARE(device->repository->task("t")->title, QString("نسخه ۳"));
    QCOMPARE(device->repository->unsentIds(storekeys::dirtyTasks), QStringList{"t"});

    resultOf(other->repository->sync());
    QCOMPARE(other->repository->task("t")->title, QString("نسخه ۲"));

    resultOf(device->repository->sync());
    QVERIFY(!device->repository->hasUnsentChanges());
    resultOf(other->repository->sync());
    QCOMPARE(other->repository->task("t")->title, QString("نسخه ۳"));
    QVERIFY(!other->repository->hasUnsentChanges());
}

// Against the service: with the signature in force the service sends only what changed since the last sync, so a
// record removed from the box by hand stays away; any other stored signature asks for everything again.
void TestPlannerRepository::sinceOnlyUnderTheSignature()
{
    auto rig = serviceRig(nextPhone());
    rig->repository->saveTask(makeTask("t1"));
    rig->repository->saveNote(makeNote("n1", "یادداشت"));
    resultOf(rig->repository->sync());
    const QString firstTime = rig->metaText(storekeys::lastSync);

    rig->store.boxFor(RecordBox::Tasks).remove({"t1"});
    resultOf(rig->repository->sync());
    QVERIFY(!rig->repository->task("t1"));
    QVERIFY(rig->metaText(storekeys::lastSync) > firstTime);

    rig->store.set(storekeys::syncedSpaces, "daily,study");
    resultOf(rig->repository->sync());
    QVERIFY(rig->repository->task("t1"));
    QCOMPARE(rig->repository->notes().size(), size_t(1));
    QCOMPARE(rig->metaText(storekeys::syncedSpaces), kSignature);
}

// An answer merged over a store that holds it already rewrites nothing, whether its records come in the writer's
// form or in a shorter one; a changed record, a repeated id (the later copy wins) and unsent edits still behave.
void TestPlannerRepository::mergeWritesOnlyWhatChanged()
{
    Scripted service;
    Rig rig(service.server.origin());
    auto answer = [](std::vector<Json> tasks, const char *time) {
        return Json{{"tasks", std::move(tasks)},
                    {"categories", Json::array({makeColumn("c1", "صبح", "06:00", "12:00").toJson()})},
                    {"notes", Json::array({makeNote("n1", "یادداشت").toJson()})},
                    {"serverTime", time}};
    };
    const Json t1 = makeTask("t1", "اول").toJson();
    const Json shortT2 = parseJson(taskJson("t2", "دوم")); // the reader fills in the rest
    const Json t3 = makeTask("t3", "سوم").toJson();
    rig.repository->mergeAnswer(answer({t1, shortT2, t3}, "2025-03-21T08:01:00.000Z"));
    rig.repository->saveTask(makeTask("t3", "سوم، ویرایش محلی"));
    const Box &tasks = rig.store.boxFor(RecordBox::Tasks);
    const qint64 size = tasks.fileSize();
    const qint64 others = rig.store.boxFor(RecordBox::Categories).fileSize() + rig.store.boxFor(RecordBox::Notes).fileSize();

    rig.repository->mergeAnswer(answer({t1, shortT2, t3}, "2025-03-21T08:02:00.000Z"));
    QCOMPARE(tasks.fileSize(), size);
    QCOMPARE(rig.store.boxFor(RecordBox::Categories).fileSize() + rig.store.boxFor(RecordBox::Notes).fileSize(), others);
    QCOMPARE(rig.metaText(storekeys::lastSync), QStringLiteral("2025-03-21T08:02:00.000Z"));
    QCOMPARE(rig.repository->task("t3")->title, QStringLiteral("سوم، ویرایش محلی"));
    QCOMPARE(rig.repository->unsentIds(storekeys::dirtyTasks), QStringList{"t3"});

    // t1 changed on the service, then t2 twice: the later copy is the stored one, so t2 ends as it was.
    const Json changedT1 = makeTask("t1", "اول، ویرایش سرویس").toJson();
    Json changedT2 = shortT2;
    changedT2["title"] = "دوم، نسخه‌ی میانی";
    rig.repository->mergeAnswer(answer({changedT1, changedT2, shortT2, t3}, "2025-03-21T08:03:00.000Z"));
    QCOMPARE(rig.repository->task("t1")->title, QStringLiteral("اول، ویرایش سرویس"));
    QCOMPARE(rig.repository->task("t2")->title, QStringLiteral("دوم"));
    QCOMPARE(rig.repository->task("t3")->title, QStringLiteral("سوم، ویرایش محلی"));
    QVERIFY(tasks.fileSize() > size);
}

// A merge whose write of a kind fails (the disk is full) stores nothing of that kind and neither the answer's
// time nor the signature: the next sync asks again from the old `since`.
void TestPlannerRepository::mergeCutByAFullDiskAdvancesNothing()
{
    Scripted service;
    Rig rig(service.server.origin());
    rig.repository->mergeAnswer(Json{{"tasks", Json::array({makeTask("t1", "اول").toJson()})},
                                     {"categories", Json::array()},
                                     {"serverTime", "2025-03-21T08:01:00.000Z"}});
    const qint64 size = rig.store.boxFor(RecordBox::Tasks).fileSize();
    Json tasks = Json::array();
    for (int i = 0; i < 50; ++i)
        tasks.push_back(makeTask(QStringLiteral("n%1").arg(i), QStringLiteral("کار تازه")).toJson());
    tasks.push_back(makeTask("t1", "اول، ویرایش سرویس").toJson());
    boxtesting::setSpaceLeft(2000); // room for a few of the new records, not for all
    QVERIFY_THROWS_EXCEPTION(StoreError, rig.repository->mergeAnswer(Json{{"tasks", tasks}, {"categories", Json::array()},
                                                                          {"serverTime", "2025-03-21T08:02:00.000Z"}}));
    boxtesting::setSpaceLeft(-1);
    QCOMPARE(rig.store.boxFor(RecordBox::Tasks).fileSize(), size);
    QCOMPARE(rig.storedIds(RecordBox::Tasks), QStringList{"t1"});
    QCOMPARE(rig.repository->task("t1")->title, QStringLiteral("اول"));
    QCOMPARE(rig.metaText(storekeys::lastSync), QStringLiteral("2025-03-21T08:01:00.000Z"));
}

// Whether a record came in the writer's form (stored as it came) or not (read and written again), what is stored
// is the writer's map of what its reader makes of it.
void TestPlannerRepository::mergeStoresTheWritersForm()
{
    Scripted service;
    Rig rig(service.server.origin());
    Json asWritten = makeTask("t1", "اول").toJson();
    Json floatTotal = makeTask("t2", "دوم").toJson();
    floatTotal["checklistTotal"] = 2.0;
    Json marked = makeTask("t3", "سوم").toJson();
    marked["title"] = "\xEF\xBB\xBF" "سوم"; // a leading byte order mark is a character of the text
    Json cut = makeTask("t4", "چهارم").toJson();
    cut["date"] = "2025-03-21T08:30:00.000Z"; // a date key is the first ten characters
    const Json shortTask = parseJson(taskJson("t5", "پنجم"));
    Json offsetNote = makeNote("n1", "یادداشت").toJson();
    offsetNote["writtenAt"] = "2025-03-21T12:00:00.000+03:30";
    Json column = makeColumn("c1", "صبح", "06:00", "12:00").toJson();
    column.erase("icon");
    const Json answer{{"tasks", Json::array({asWritten, floatTotal, marked, cut, shortTask})},
                      {"categories", Json::array({column})},
                      {"notes", Json::array({offsetNote, makeNote("n2", "دومی").toJson()})},
                      {"serverTime", "2025-03-21T08:01:00.000Z"}};
    rig.repository->mergeAnswer(answer);

    auto expect = [&](RecordBox box, const char *id, const Json &written) {
        const Json *stored = rig.store.record(box, QString::fromLatin1(id));
        QVERIFY2(stored, id);
        QCOMPARE(jsonDump(*stored), jsonDump(written));
        QCOMPARE(boxformat::encodeFrame(QStringLiteral("k"), stored), boxformat::encodeFrame(QStringLiteral("k"), &written));
    };
    for (const Json &task : answer["tasks"])
        expect(RecordBox::Tasks, task["id"].get_ref<const std::string &>().c_str(), Task::fromJson(task).toJson());
    expect(RecordBox::Tasks, "t1", asWritten);
    QCOMPARE(rig.repository->task("t3")->title, QChar(0xFEFF) + QStringLiteral("سوم"));
    QCOMPARE(rig.repository->task("t4")->date, QStringLiteral("2025-03-21"));
    expect(RecordBox::Categories, "c1", Category::fromJson(column).toJson());
    expect(RecordBox::Notes, "n1", Note::fromJson(offsetNote).toJson());
    QCOMPARE(rig.store.record(RecordBox::Notes, "n1")->at("writtenAt"), Json("2025-03-21T08:30:00.000Z"));
    expect(RecordBox::Notes, "n2", makeNote("n2", "دومی").toJson());
}

QTEST_GUILESS_MAIN(TestPlannerRepository)
#include "tst_planner_repository.moc"
