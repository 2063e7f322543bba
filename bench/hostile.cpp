// Hostile answers: what it costs the app to refuse them, against the cost of a normal answer.
//  - a 1 GB chunked answer to GET /me from a loopback server: time until the client refuses it and the peak
//    resident memory of the process around it;
//  - a map of 100,000 keys (1.3 MB), refused by the bounded parser, against the library's plain ordered parse;
//  - a normal sync answer of 5,900 tasks (about 3.9 MB), parsed plainly and with the limits and the indexed maps;
//  - a sync answer of 1,000 tasks whose titles hold bad text (a lone surrogate escape, an invalid byte), repaired
//    while parsed, against the same answer clean;
//  each with its time and the resident memory it adds at its peak.
//
//   build/bench/hostile [rounds]      (default 5; medians)
#include "core/json_parse.h"
#include "data/api/api_client.h"
#include "data/api/token_storage.h"
#include "data/api/secret_store.h"

#include "process_figures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vorela;

using namespace benchfigures;

namespace {

class NoSecrets : public SecretStore
{
public:
    QFuture<SecretMap> readAll() override { return QtFuture::makeReadyFuture(SecretMap{}); }
    QFuture<void> writeAll(const SecretMap &) override { return QtFuture::makeReadyFuture(); }
    QFuture<void> removeAll() override { return QtFuture::makeReadyFuture(); }
};

// Answers every connection with a chunked body of `total` bytes, sent as fast as the peer takes it.
class FloodServer : public QObject
{
public:
    explicit FloodServer(qint64 total) : m_total(total)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    qint64 sent = 0;

private:
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            socket->readAll();
            if (socket->property("started").toBool())
                return;
            socket->setProperty("started", true);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
            more(socket);
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] {
            if (socket->bytesToWrite() < 4 * 1024 * 1024)
                more(socket);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    void more(QTcpSocket *socket)
    {
        static const QByteArray piece = "100000\r\n" + QByteArray(0x100000, ' ') + "\r\n";
        for (int i = 0; i < 4 && sent < m_total && socket->state() == QAbstractSocket::ConnectedState; ++i) {
            socket->write(piece);
            sent += 0x100000;
        }
        if (sent >= m_total && !socket->property("ended").toBool()) {
            socket->setProperty("ended", true);
            socket->write("0\r\n\r\n");
        }
    }
    QTcpServer m_server;
    qint64 m_total;
};

// Where the parsed values' sizes go, so that no parse is optimised away.
size_t g_sink = 0;

size_t plainParse(const QByteArray &text)
{
    return nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size()).size();
}

QByteArray manyKeys(int count)
{
    QByteArray out = "{";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        out += "\"key-" + QByteArray::number(i) + "\":" + QByteArray::number(i);
    }
    return out + "}";
}

QByteArray normalAnswer(int tasks)
{
    QByteArray out = R"({"tasks":[)";
    for (int i = 0; i < tasks; ++i) {
        if (i)
            out += ',';
        const QByteArray n = QByteArray::number(100000 + i);
        out += R"({"id":"task-7c1e4b2a-)" + n + R"(","space":"daily","categoryId":"column-7c1e4b2a-)" + n
            + R"(","title":"مطالعه‌ی فصل )" + n + R"(","description":"یادداشت کوتاهی برای این کار","date":"2025-03-15",)"
              R"("repeat":"weekly","weekdays":[0,2,4],"repeatUntil":null,"startTime":"08:00","endTime":"09:30",)"
              R"("checklistTotal":2,"progress":{"2025-03-20":{"status":"done","checks":2,"spentSeconds":900},)"
              R"("2025-03-21":{"status":"done","checks":2,"spentSeconds":900},"2025-03-22":{"status":"done",)"
              R"("checks":2,"spentSeconds":900}},"reminderType":"alarm","reminderOffsetMinutes":10,)"
              R"("notifyBeforeMinutes":0,"pinned":false,"deletedAt":null,"updatedAt":"2025-03-21T08:30:00.000Z"})";
    }
    return out + R"(],"categories":[],"serverTime":"2025-03-21T08:30:00.000Z"})";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    // 1. The 1 GB answer.
    {
        resetPeak();
        NoSecrets secrets;
        TokenStorage tokens(secrets);
        FloodServer flood(qint64(1024) * 1024 * 1024);
        ApiClient::Options options = ApiClient::defaultOptions();
        options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(flood.port()));
        if (qEnvironmentVariableIsSet("VORELA_BENCH_READ_BUFFER")) // 0: the toolkit's unbounded buffer
            options.readBufferBytes = qEnvironmentVariableIntValue("VORELA_BENCH_READ_BUFFER");
        ApiClient client(tokens, options);
        const auto before = residentMb();
        QElapsedTimer t;
        t.start();
        QFuture<Json> answer = client.get(QStringLiteral("/me"));
        while (!answer.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        QString outcome = QStringLiteral("accepted");
        try {
            answer.waitForFinished();
        } catch (const ApiException &e) {
            outcome = QStringLiteral("refused: ") + e.message();
        }
        const auto after = residentMb();
        std::printf("1 GB chunked answer to GET /me (cap %lld MiB): %s after %.0f ms, %.0f MiB sent by then\n",
                    options.maxBodyBytes / (1024 * 1024), outcome.toUtf8().constData(), ms,
                    double(flood.sent) / (1024 * 1024));
        std::printf("  resident memory: %.1f MB before, %.1f MB after, peak %.1f MB\n\n", before.first, after.first,
                    after.second);
    }

    // 2. and 3.: the time of a parse and the resident memory it adds at its peak, each way.
    struct Figure
    {
        double ms = 0;
        double peakMb = 0;
    };
    // The peak of each way from one run of its own, started from memory handed back; then the times, the two
    // ways taking turns so that a busy machine weighs on both alike (without handing memory back in between,
    // whose page faults would be most of what is timed).
    const auto compare = [&](const std::function<void()> &plain, const std::function<void()> &bounded, int plainRounds) {
        const auto peakOf = [](const std::function<void()> &run) {
            resetPeak();
            const double base = residentMb().first;
            run();
            return residentMb().second - base;
        };
        Figure plainFigure, boundedFigure;
        boundedFigure.peakMb = peakOf(bounded);
        std::vector<double> plainMs, boundedMs;
        const auto time = [](const std::function<void()> &run, std::vector<double> &times) {
            const double start = threadMs();
            run();
            times.push_back(threadMs() - start);
        };
        if (plainRounds == 1) // one slow round is enough, its peak taken on the way
            plainFigure.peakMb = peakOf([&] { time(plain, plainMs); });
        for (int i = 0; i < rounds; ++i) {
            if (i < plainRounds && plainRounds > 1)
                time(plain, plainMs);
            time(bounded, boundedMs);
        }
        if (plainRounds > 1)
            plainFigure.peakMb = peakOf(plain);
        plainFigure.ms = median(plainMs);
        boundedFigure.ms = median(boundedMs);
        return std::pair{plainFigure, boundedFigure};
    };
    const QByteArray keys = manyKeys(100000);
    const QByteArray atLimit = manyKeys(10000);
    const QByteArray normal = normalAnswer(5900);
    const QByteArray clean = normalAnswer(1000);
    QByteArray bad = clean;
    bad.replace(QByteArray("\"title\":\""), QByteArray("\"title\":\"\\ud83d\xFF"));
    struct Row
    {
        QString label;
        std::pair<Figure, Figure> figures;
    };
    JsonLimits serviceAnswer;
    serviceAnswer.repairServiceText = true;
    const std::vector<Row> rows{
        {QStringLiteral("100,000 keys (%1 MB), refused").arg(keys.size() / 1e6, 0, 'f', 1),
         compare([&] { g_sink += plainParse(keys); }, [&] { g_sink += parseBoundedJson(keys).size(); }, 1)},
        {QStringLiteral("10,000 keys (%1 MB), the limit, parsed").arg(atLimit.size() / 1e6, 0, 'f', 2),
         compare([&] { g_sink += plainParse(atLimit); }, [&] { g_sink += parseBoundedJson(atLimit).size(); }, rounds)},
        {QStringLiteral("normal sync answer, 5,900 tasks (%1 MB)").arg(normal.size() / 1e6, 0, 'f', 1),
         compare([&] { g_sink += plainParse(normal); }, [&] { g_sink += parseBoundedJson(normal).size(); }, rounds)},
        {QStringLiteral("1,000 tasks clean (before) / bad text (after)"),
         compare([&] { g_sink += parseBoundedJson(clean, serviceAnswer).size(); },
                 [&] { g_sink += parseBoundedJson(bad, serviceAnswer).size(); }, rounds)},
    };

    std::printf("parses: medians of %d rounds; ms of CPU, and the peak resident memory each adds in MB\n", rounds);
    std::printf("  %-42s %24s %24s\n", "", "before (plain ordered)", "after (bounded, indexed)");
    for (const Row &row : rows)
        std::printf("  %-42s %14.1f ms %+6.1f MB %14.1f ms %+6.1f MB\n", qPrintable(row.label), row.figures.first.ms,
                    row.figures.first.peakMb, row.figures.second.ms, row.figures.second.peakMb);
    return 0;
}
