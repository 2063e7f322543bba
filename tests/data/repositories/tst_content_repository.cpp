// The content repository against the development service (catalog with its tag, a download into place) and
// against a scripted server for what a service should never send.
#include "data/api/api_errors.h"
#include "data/api/api_texts.h"
#include "data/repositories/content_repository.h"

#include "client_rig.h"
#include "dev_service_process.h"
#include "future_wait.h"
#include "test_http_server.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace vorela;
using vorela::test::ClientRig;
using vorela::test::failureOf;
using vorela::test::resultOf;
using vorela::test::TestHttpServer;

namespace {

// The tests reach past the repository with these store keys, to plant values and to read back what
// it kept. They must equal the keys the repository uses, or a planted value would sit in an entry
// that nothing reads.
const QString kCatalogKey = QStringLiteral("catalog");
const QString kEtagKey = QStringLiteral("catalog_etag");
const QString kConfigKey = QStringLiteral("remote_config");

// Two items, a group "g" and its child "w". The size matters: the development service's list is
// checked to hold more than three, so a result of two can only be this list.
const QByteArray kCatalog = R"([{"id":"g","parentId":null,"title":"ورزش","keywords":"","sortOrder":0,"space":"daily"},)"
                            R"({"id":"w","parentId":"g","title":"پیاده‌روی","keywords":"","sortOrder":0,"space":"daily"}])";

// The end of the text comes from size(), so the parse covers exactly the bytes of the array and
// does not depend on a terminator.
Json parsed(const QByteArray &text)
{
    return Json::parse(text.constData(), text.constData() + text.size());
}

// What one assistant stream delivered.
struct StreamProbe
{
    QStringList texts;
    QStringList actions;
    bool finished = false;
    bool failed = false;
    // True for either outcome, so a wait on it stops as soon as the stream fails instead of
    // running into its timeout. The test then checks which of the two flags was set.
    bool ended() const { return finished || failed; }

    // Connect before start(), so that no signal is missed. The lambdas hold `this` and have no
    // context object to disconnect them, so the probe must stay at its address for as long as the
    // stream can emit.
    explicit StreamProbe(AssistantStream *stream)
    {
        QObject::connect(stream, &AssistantStream::textReceived, [this](const QString &delta) { texts << delta; });
        // Action and id go into one text, such as "created:t1", so one list comparison checks both
        // together with their order.
        QObject::connect(stream, &AssistantStream::taskChanged,
                         [this](const QString &action, const Task &task) { actions << action + ':' + task.id; });
        QObject::connect(stream, &AssistantStream::finished, [this] { finished = true; });
        QObject::connect(stream, &AssistantStream::failed, [this] { failed = true; });
    }
};

// Rethrows the stored error to learn its type; a class derived from E counts as well. Call it only
// after the stream has failed, since rethrowing a null exception pointer is undefined.
template<typename E>
bool failsWith(const AssistantStream &stream)
{
    try {
        std::rethrow_exception(stream.error());
    } catch (const E &) {
        return true;
    } catch (...) {
    }
    return false;
}

// A task that reads without trouble. The rows that send it without an action therefore fail for
// the missing action and not for the task, and its id is the "t1" in the expected actions.
const char kTask[] = R"({"id":"t1","space":"daily","title":"نان","date":"2024-03-20"})";

} // namespace

// Qt Test runs the private slots in order and calls a slot once per row of its `_data` partner.
// Tests share the service process but build their own rig and repository, so what one leaves in
// its store does not reach the next.
class TestContentRepository : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void catalogIsFetchedOnceThenAnswered304();
    void soundIsDownloadedIntoPlace();
    void catalogTagRules();
    void catalogThatDoesNotReadKeepsTheCache_data();
    void catalogThatDoesNotReadKeepsTheCache();
    void cachedValuesThatNoLongerReadAreDropped();
    void configIsReadBeforeItIsStored();
    void mediaFileNames_data();
    void mediaFileNames();
    void downloadsStayInTheirFolder();
    void previewAddresses_data();
    void previewAddresses();
    void streamEventsAcrossChunks();
    void streamFailures_data();
    void streamFailures();

private:
    // A member, so the process started in initTestCase() stays up until the test object goes.
    test::DevServiceProcess m_service;
};

void TestContentRepository::initTestCase()
{
    // A failed check in initTestCase() keeps Qt Test from running the tests after it, so a service
    // that did not start shows as one failure with its own message.
    QVERIFY2(m_service.start(), qPrintable(m_service.error()));
}

void TestContentRepository::catalogIsFetchedOnceThenAnswered304()
{
    ClientRig rig(m_service.origin());
    ContentRepository content(rig.api, rig.store);
    const QList<CatalogItem> first = resultOf(content.fetchCatalog());
    // More than three items, so this answer cannot be confused with the two-item list planted
    // below.
    QVERIFY(first.size() > 3);
    QCOMPARE(content.cachedCatalog(), first);
    const Json tag = rig.store.get(kEtagKey);
    QVERIFY(tag.is_string());

    // A 304 answers the cached list: changing the cache (not the tag) shows that nothing was fetched again.
    rig.store.set(kCatalogKey, parsed(kCatalog));
    // The stored tag still matches, so the service has nothing new to send. Two items instead of
    // the service's longer list prove that the result came from the store.
    const QList<CatalogItem> second = resultOf(content.fetchCatalog());
    QCOMPARE(second.size(), 2);
    QCOMPARE(second.first().title, QStringLiteral("ورزش"));
    QCOMPARE(rig.store.get(kEtagKey), tag);
}

void TestContentRepository::soundIsDownloadedIntoPlace()
{
    ClientRig rig(m_service.origin());
    ContentRepository content(rig.api, rig.store);
    const QList<MediaItem> sounds = resultOf(content.sounds());
    QVERIFY(!sounds.isEmpty());
    int progressCalls = 0;
    const QString path = resultOf(content.downloadSound(sounds.first(), [&](double) { ++progressCalls; }));
    // The folder is fixed and the file name is built from the item's id and an extension, so the
    // test can work out the whole path beforehand.
    QCOMPARE(path, rig.store.folder() + "/sounds/" + sounds.first().id + ".wav");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A WAV file begins with these four bytes, so this shows that the sound itself was written and
    // not some other answer.
    QVERIFY(file.read(4) == "RIFF");
    QVERIFY(progressCalls > 0);
    // The one entry in the folder is the finished file: a download must leave no partial or
    // temporary file beside it.
    QCOMPARE(QDir(rig.store.folder() + "/sounds").entryList(QDir::Files), QStringList{sounds.first().id + ".wav"});

    // A second call answers the file at once, without progress.
    progressCalls = 0;
    QFuture<QString> again = content.downloadSound(sounds.first(), [&](double) { ++progressCalls; });
    // Checked before the event loop runs again, so the future must come back already finished. It
    // also keeps result() on the next line from blocking.
    QVERIFY(again.isFinished());
    QCOMPARE(again.result(), path);
    QCOMPARE(progressCalls, 0);
}

// The tag goes out only with a list stored to reuse; an answer without a tag leaves none behind.
void TestContentRepository::catalogTagRules()
{
    TestHttpServer server;
    QByteArray etag = "\"v1\"";
    // The handler captures `etag` by reference, so clearing it later turns the same server into
    // one that sends no tag. The test for an empty tag comes first, so after that no request can
    // be answered with 304.
    server.setHandler([&](const TestHttpServer::Request &request, const auto &exchange) {
        if (!etag.isEmpty() && request.header("If-None-Match") == etag)
            exchange->reply(304, {});
        else if (etag.isEmpty())
            exchange->reply(200, kCatalog);
        else
            exchange->reply(200, kCatalog, {{"ETag", etag}});
    });
    ClientRig rig(server.origin());
    ContentRepository content(rig.api, rig.store);

    QCOMPARE(resultOf(content.fetchCatalog()).size(), 2);
    // The comma between the two spaces is percent-encoded, so "daily,study" goes out as
    // "daily%2Cstudy".
    QCOMPARE(server.requests.last().target, QByteArray("/catalog?spaces=daily%2Cstudy"));
    QVERIFY(!server.requests.last().hasHeader("If-None-Match"));
    // The quotes belong to the tag. It is stored with them and has to go back unchanged, or the
    // server's comparison would not match.
    QCOMPARE(rig.store.getString(kEtagKey), std::optional<QString>("\"v1\""));

    QCOMPARE(resultOf(content.fetchCatalog()).size(), 2);
    QCOMPARE(server.requests.last().header("If-None-Match"), etag);

    // A tag without its list would turn every later fetch into a 304 with an empty list.
    rig.store.set(kCatalogKey, nullptr);
    QCOMPARE(resultOf(content.fetchCatalog()).size(), 2);
    QVERIFY(!server.requests.last().hasHeader("If-None-Match"));

    etag.clear();
    // The tag "v1" is still stored when this request is made, but the server now answers 200
    // without one. The old tag must go, as it does not describe the list just stored.
    QCOMPARE(resultOf(content.fetchCatalog()).size(), 2);
    QVERIFY(rig.store.get(kEtagKey).is_null());
    QVERIFY(rig.store.get(kCatalogKey).is_array());
}

// Each row is an answer that must not replace the stored list: broken text, the wrong outer type,
// a bad element inside a proper list, and an error status.
void TestContentRepository::catalogThatDoesNotReadKeepsTheCache_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("not JSON") << 200 << QByteArray("<html>");
    QTest::newRow("an object") << 200 << QByteArray(R"({"items":[]})");
    QTest::newRow("an item without a title") << 200 << QByteArray(R"([{"id":"x","sortOrder":0}])");
    QTest::newRow("an item that is a text") << 200 << QByteArray(R"(["x"])");
    QTest::newRow("a 500") << 500 << QByteArray(R"({"message":"x"})");
}

void TestContentRepository::catalogThatDoesNotReadKeepsTheCache()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    TestHttpServer server;
    // Even the bad answers carry a new tag. If the repository stored the tag before it had read
    // the list, "new" would replace "old" and the last check would catch it.
    server.setHandler([&](const auto &, const auto &exchange) { exchange->reply(status, answer, {{"ETag", "\"new\""}}); });
    ClientRig rig(server.origin());
    ContentRepository content(rig.api, rig.store);
    rig.store.set(kCatalogKey, parsed(kCatalog));
    rig.store.set(kEtagKey, "\"old\"");

    QFuture<QList<CatalogItem>> fetched = content.fetchCatalog();
    // The future is only waited for here, because its failure is then examined twice, for two
    // exception types.
    QVERIFY(test::waitFor(fetched));
    QVERIFY(failureOf<std::exception>(fetched));
    QVERIFY(!failureOf<ApiException>(fetched)); // the catalog passes the transport's own failure
    QCOMPARE(rig.store.get(kCatalogKey), parsed(kCatalog));
    QCOMPARE(rig.store.getString(kEtagKey), std::optional<QString>("\"old\""));
}

void TestContentRepository::cachedValuesThatNoLongerReadAreDropped()
{
    // The two calls under test answer from the store, so the rig needs no running server, just an
    // address.
    ClientRig rig(QStringLiteral("http://127.0.0.1:1"));
    ContentRepository content(rig.api, rig.store);
    rig.store.set(kCatalogKey, Json{{"id", "not a list"}});
    rig.store.set(kEtagKey, "\"v1\"");
    rig.store.set(kConfigKey, Json{{"aiEnabled", "no"}});

    // An expected message that never comes fails the test, so this line also demands the warning.
    // It must stand before the call that logs it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cached catalog no longer reads"));
    QVERIFY(content.cachedCatalog().isEmpty());
    QVERIFY(rig.store.get(kCatalogKey).is_null());
    // The tag goes together with the list. Left behind, it could ask for a 304 when there is no
    // list to reuse.
    QVERIFY(rig.store.get(kEtagKey).is_null());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cached remote_config no longer reads"));
    // `aiEnabled` holds the text "no" where a boolean belongs, so the stored value is refused as a
    // whole and the defaults are returned.
    QCOMPARE(content.cachedConfig(), RemoteConfig());
    QVERIFY(rig.store.get(kConfigKey).is_null());
}

void TestContentRepository::configIsReadBeforeItIsStored()
{
    TestHttpServer server;
    // `minVersion` would read well by itself, but the text "off" in `aiEnabled` spoils the answer.
    // "9.0.0" must therefore appear nowhere, neither in the store nor in the cached config. The
    // handler holds `answer` by reference, so assigning to it later changes the next reply.
    QByteArray answer = R"({"aiEnabled":"off","minVersion":"9.0.0"})";
    server.setHandler([&](const auto &, const auto &exchange) { exchange->reply(200, answer); });
    ClientRig rig(server.origin());
    ContentRepository content(rig.api, rig.store);
    const Json good{{"aiEnabled", false}, {"minVersion", "1.2.0"}};
    rig.store.set(kConfigKey, good);

    QVERIFY(failureOf<FormatError>(content.fetchConfig()));
    QCOMPARE(rig.store.get(kConfigKey), good);
    QCOMPARE(content.cachedConfig().minVersion, QStringLiteral("1.2.0"));

    answer = R"({"aiEnabled":true,"supportPhone":"021","minVersion":"1.3.0"})";
    QCOMPARE(resultOf(content.fetchConfig()).supportPhone, QStringLiteral("021"));
    QCOMPARE(content.cachedConfig().minVersion, QStringLiteral("1.3.0"));
}

void TestContentRepository::mediaFileNames_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("url");
    // The expected name has three forms: a full name to compare, a beginning that ends in "-" when
    // the rest is not spelled out, or an empty text when only the length is checked.
    QTest::addColumn<QString>("name");
    QTest::newRow("ogg") << "rain" << "https://cdn.example.com/media/rain.ogg" << "rain.ogg";
    QTest::newRow("query after the extension") << "rain" << "https://cdn.example.com/rain.mp3?v=1.2" << "rain.mp3";
    QTest::newRow("dot only in the query") << "rain" << "https://cdn.example.com/rain?file=a.exe" << "rain";
    QTest::newRow("dot in a folder") << "rain" << "https://cdn.example.com/v1.5/rain" << "rain";
    // Decoded, the %2F would become slashes and the address would climb out of the folder. The
    // expected name has no extension at all, so nothing of that tail gets into it.
    QTest::newRow("extension with a slash trick") << "rain" << "https://x.com/a.mp3%2F..%2F..%2Fevil" << "rain";
    // The extension has eleven characters, over the limit of eight, and is left out rather than
    // shortened.
    QTest::newRow("long extension") << "rain" << "https://x.com/a.verylongext" << "rain";
    QTest::newRow("relative address") << "snd-bell" << "/files/media/sounds/snd-bell.wav" << "snd-bell.wav";
    // The dots and slashes are dropped and "bashrc" remains, with a "-" and a further part before
    // ".wav". The empty QString only makes the sum a QString.
    QTest::newRow("id climbing out") << "../../.bashrc" << "https://x.com/a.wav" << "bashrc-" + QString();
    QTest::newRow("id of nothing usable") << "؟؟" << "https://x.com/a.wav" << QString();
}

// Names from outside input never leave the folder, and two ids never share a file.
void TestContentRepository::mediaFileNames()
{
    QFETCH(QString, id);
    QFETCH(QString, url);
    QFETCH(QString, name);
    const QString made = ContentRepository::mediaFileName(MediaItem{id, QStringLiteral("t"), url});
    // The pattern allows no slash and at most one dot, which needs a character before it. Names
    // such as ".." or "a/b" cannot match.
    QVERIFY2(QRegularExpression("^[A-Za-z0-9_-]+(\\.[A-Za-z0-9]{1,8})?$").match(made).hasMatch(), qPrintable(made));
    if (name.isEmpty())
        QCOMPARE(made.size(), 8 + 4); // a hash of the id and ".wav"
    else if (name.endsWith('-'))
        QVERIFY2(made.startsWith(name) && made.endsWith(".wav"), qPrintable(made));
    else
        QCOMPARE(made, name);
    // True when the id had to be altered, as "../../.bashrc" is; "rain" in "rain.ogg" is unchanged
    // and skips this. Altering drops characters, so different ids could end up alike, and a
    // slightly different id must still give another name.
    if (id != made.section('.', 0, 0))
        QVERIFY(made != ContentRepository::mediaFileName(MediaItem{id + "x", QStringLiteral("t"), url}));
}

void TestContentRepository::downloadsStayInTheirFolder()
{
    TestHttpServer server;
    server.setHandler([](const auto &, const auto &exchange) { exchange->reply(200, "bytes", {}, "audio/wav"); });
    ClientRig rig(server.origin());
    ContentRepository content(rig.api, rig.store);
    const MediaItem item{QStringLiteral("x"), QStringLiteral("t"), server.url("/x.wav")};
    QVERIFY(failureOf<Error>(content.downloadMedia(item, QStringLiteral("../outside"))));
    // Begins inside the folder but ends outside: "sounds" goes down one level and the two ".." go
    // up two.
    QVERIFY(failureOf<Error>(content.downloadMedia(item, QStringLiteral("sounds/../.."))));
    QVERIFY(failureOf<Error>(content.downloadMedia(item, QStringLiteral("/etc"))));
    QVERIFY(failureOf<Error>(content.downloadMedia(MediaItem{"x", "t", "file:///etc/passwd"}, "sounds")));
    // The refusals must come before any network traffic, so the server has seen nothing by now.
    QVERIFY(server.requests.isEmpty());
    QCOMPARE(resultOf(content.downloadMedia(item, QStringLiteral("music"))), rig.store.folder() + "/music/x.wav");
    // A folder of two levels is accepted and created, so the refusals above are about leaving the
    // store's folder and not about slashes as such.
    QCOMPARE(resultOf(content.downloadMedia(item, QStringLiteral("sounds/azan"))),
             rig.store.folder() + "/sounds/azan/x.wav");
}

void TestContentRepository::streamEventsAcrossChunks()
{
    TestHttpServer server;
    // Keeps the exchange after the handler has returned, so the test body decides when each chunk
    // goes out.
    TestHttpServer::ExchangePtr held;
    server.setHandler([&](const auto &, const auto &exchange) {
        held = exchange;
        exchange->beginStream();
    });
    ClientRig rig(server.origin());
    ContentRepository content(rig.api, rig.store);
    // The caller owns the stream that chat() returns.
    std::unique_ptr<AssistantStream> stream(content.chat(QStringLiteral("سلام"), Space::study));
    StreamProbe probe(stream.get());
    // Gives a send that was merely queued its chance to happen; without this the next check would
    // pass even if chat() had scheduled one.
    QCoreApplication::processEvents();
    QVERIFY(server.requests.isEmpty()); // nothing is sent before start()
    stream->start();
    // The spy has to exist before the event loop runs again, or the arrival could pass unseen and
    // wait() would time out.
    QSignalSpy arrived(&server, &TestHttpServer::requestArrived);
    QVERIFY(arrived.wait());
    QCOMPARE(parsed(server.requests.first().body), (Json{{"message", "سلام"}, {"space", "study"}}));

    const QByteArray persian = QStringLiteral("سلام").toUtf8();
    // The four letters take eight bytes, two each. Three bytes are the first letter and half of
    // the second, so decoding chunk by chunk would damage the text.
    held->sendChunk("data: {\"delta\":\"" + persian.left(3)); // cut inside a two-byte letter
    // Completes the first event with a CRLF line end, then adds lines that carry no data: a
    // comment, a blank line and another field. They must be passed over without an error.
    held->sendChunk(persian.mid(3) + "\"}\r\n: a comment\n\nevent: x\n");
    // No space follows "data:" here, and one line carries both a task and a text, so both signals
    // have to come from it.
    held->sendChunk(QByteArray("data:{\"action\":\"created\",\"task\":") + kTask + ",\"delta\":\"!\"}\n");
    held->endStream();
    QTRY_VERIFY(probe.ended());
    QVERIFY(probe.finished);
    // The word cut across two chunks arrives as one piece, because a line is read only once it is
    // complete.
    QCOMPARE(probe.texts, (QStringList{"سلام", "!"}));
    QCOMPARE(probe.actions, QStringList{"created:t1"});
}

// The reader's rule: every line counts. A bad event or a body that ends inside a line fails the stream (after
// what came before it was delivered), with one console line naming it.
void TestContentRepository::streamFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("cut");   // the connection is reset after the body; otherwise the body ends in order
    QTest::addColumn<QString>("kind"); // api, format or transport
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("texts");
    const QString communication = api_texts::communicationError();
    QTest::newRow("error answer with a message") << 429 << QByteArray(R"({"message":"صبر کنید","code":7})") << false
                                                 << "api" << "صبر کنید" << QStringList();
    // With no message in the answer, the stream shows its own short text instead.
    QTest::newRow("error answer without one") << 500 << QByteArray("{}") << false << "api" << "خطا" << QStringList();
    QTest::newRow("error answer not an object") << 502 << QByteArray("<html>") << false << "format" << communication
                                                << QStringList();
    // One event holds both a text and an error: the text is delivered first, then the stream fails
    // with the service's message. The status is 200, yet the error counts as the service's own.
    QTest::newRow("delta then error") << 200 << QByteArray("data: {\"delta\":\"a\",\"error\":\"بس\"}\n") << false
                                      << "api" << "بس" << QStringList{"a"};
    // The second line parses, but as an array; an event has to be an object.
    QTest::newRow("a line that is not JSON") << 200 << QByteArray("data: {\"delta\":\"a\"}\ndata: [1]\n") << false
                                             << "format" << communication << QStringList{"a"};
    // The byte C3 opens a two-byte character and 28 cannot continue it. The line is refused rather
    // than shown with a replacement character.
    QTest::newRow("malformed UTF-8") << 200 << QByteArray("data: {\"delta\":\"\xC3\x28\"}\n") << false << "format"
                                     << communication << QStringList();
    QTest::newRow("a delta that is not a text") << 200 << QByteArray("data: {\"delta\":\"a\"}\ndata: {\"delta\":5}\n")
                                                << false << "format" << communication << QStringList{"a"};
    QTest::newRow("a task without its action") << 200 << (QByteArray("data: {\"task\":") + kTask + "}\n") << false
                                               << "format" << communication << QStringList();
    QTest::newRow("a task that does not read") << 200 << QByteArray("data: {\"action\":\"x\",\"task\":{\"id\":1}}\n")
                                               << false << "format" << communication << QStringList();
    // The text piece of such a line still shows, and the task's failure is told after it.
    QTest::newRow("a text with a task that does not read")
        << 200 << QByteArray("data: {\"delta\":\"نوشتم\",\"action\":\"x\",\"task\":{\"id\":1}}\n") << false << "format"
        << communication << QStringList{"نوشتم"};
    QTest::newRow("a text with a task without its action")
        << 200 << (QByteArray("data: {\"delta\":\"a\",\"task\":") + kTask + "}\n") << false << "format"
        << communication << QStringList{"a"};
    QTest::newRow("clean end after half a line") << 200 << QByteArray("data: {\"delta\":\"a\"}\ndata: {\"del") << false
                                                 << "transport" << communication << QStringList{"a"};
    // The JSON is whole, but without a line end nothing shows that the line was finished, so its
    // text is not delivered.
    QTest::newRow("clean end without the last line end") << 200 << QByteArray("data: {\"delta\":\"a\"}") << false
                                                         << "transport" << communication << QStringList();
    // Same bytes as the clean end after half a line; only the reset differs, and the outcome must
    // be the same.
    QTest::newRow("cut mid-line") << 200 << QByteArray("data: {\"delta\":\"a\"}\ndata: {\"del") << true << "transport"
                                  << communication << QStringList{"a"};
}

void TestContentRepository::streamFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, cut);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QStringList, texts);
    TestHttpServer server;
    // Error statuses are sent as an ordinary reply. A 200 is streamed, and `cut` chooses how the
    // connection ends after the body.
    server.setHandler([&](const auto &, const auto &exchange) {
        if (status != 200) {
            exchange->reply(status, body);
            return;
        }
        exchange->beginStream();
        exchange->sendChunk(body);
        if (cut)
            exchange->cut();
        else
            exchange->endStream();
    });
    ClientRig rig(server.origin());
    ContentRepository content(rig.api, rig.store);
    std::unique_ptr<AssistantStream> stream(content.progressReport(Json{{"range", "week"}}));
    StreamProbe probe(stream.get());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The streamed answer of /ai/report failed")));
    // The line above absorbs one matching warning and demands that it comes; this one fails the
    // test on a further one. Together they hold the stream to exactly one console line.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("streamed answer")));
    stream->start();
    QTRY_VERIFY(probe.ended());
    QVERIFY(probe.failed);
    // Texts delivered before the failure still count, so they are compared in the failing rows
    // too.
    QCOMPARE(probe.texts, texts);
    QCOMPARE(stream->errorMessage(), message);
    if (kind == "api") {
        QVERIFY(failsWith<ApiException>(*stream));
        // The row with an error inside a 200 stream is also of kind "api" but has no failing
        // status to compare.
        if (status != 200) {
            // failsWith() tells only the type, so the error is thrown once more to reach its
            // status code.
            try {
                std::rethrow_exception(stream->error());
            } catch (const ApiException &e) {
                QCOMPARE(e.statusCode(), std::optional<int>(status));
            }
        }
    } else if (kind == "format") {
        QVERIFY(failsWith<FormatError>(*stream));
    } else {
        QVERIFY(failsWith<TransportError>(*stream));
    }
}

void TestContentRepository::previewAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("played"); // empty: not played
    QTest::newRow("a path under the base") << "/files/media/sounds/a.wav" << "http://127.0.0.1:1/files/media/sounds/a.wav";
    QTest::newRow("absolute https") << "https://cdn.example.org/a.mp3" << "https://cdn.example.org/a.mp3";
    QTest::newRow("absolute http") << "http://cdn.example.org/a.mp3" << "http://cdn.example.org/a.mp3";
    QTest::newRow("another scheme") << "ftp://cdn.example.org/a.mp3" << "";
    QTest::newRow("a local file") << "file:///etc/passwd" << "";
    // The scheme is allowed, but three slashes leave the host empty, so there is nowhere to fetch
    // from.
    QTest::newRow("no host") << "https:///a.mp3" << "";
    // It starts with a slash like a path under the base but names another host, so a test for the
    // first slash alone would let it through.
    QTest::newRow("protocol-relative") << "//cdn.example.org/a.mp3" << "";
    QTest::newRow("relative without a slash") << "a.mp3" << "";
    QTest::newRow("empty") << "" << "";
}

void TestContentRepository::previewAddresses()
{
    QFETCH(QString, url);
    QFETCH(QString, played);
    ClientRig rig(QStringLiteral("http://127.0.0.1:1"));
    ContentRepository content(rig.api, rig.store);
    // An empty QUrl turns into an empty text, so one comparison covers both the played and the
    // refused addresses.
    QCOMPARE(content.streamUrl(MediaItem{QStringLiteral("a"), QStringLiteral("a"), url}).toString(), played);
}

// Runs the tests under a QCoreApplication, which supplies the event loop for the network and the
// waits without needing a display. The .moc include after it is required because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(TestContentRepository)
#include "tst_content_repository.moc"
