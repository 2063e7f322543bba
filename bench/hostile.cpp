// Hostile answers: what it costs the app to refuse them, against the cost of a normal answer.
//  - a 1 GB chunked answer to GET /me from a loopback server: time until the client refuses it and the peak
//    resident memory of the process around it;
//  - a map of 100,000 keys (1.3 MB), refused by the bounded parser, against the library's plain ordered parse;
//  - a normal sync answer of 5,900 tasks (about 3.9 MB), parsed plainly and with the limits and the indexed maps;
//  - a sync answer of 1,000 tasks whose titles hold bad text (a lone surrogate escape, an invalid byte), repaired
//    while parsed, against the same answer clean;
//  each with its time and the resident memory it adds at its peak;
//  - through the real client from a loopback server on a thread of its own: a 600 KB answer of 100,000 numbers
//    past a double before one record, and a 30 MB answer of bytes that are not UTF-8: the longest turn of the
//    interface thread while each is received and read (goal: under 16 ms), the interface thread's CPU time over
//    the call, the whole call's time (goal for the 600 KB one: under 1 s), and what reading the body on the
//    interface thread itself would cost.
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

#include <QTimer>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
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

// Answers every connection with one fixed JSON body, from a thread of its own (plain sockets, no event loop), so
// that sending it costs the interface thread nothing.
class FixedAnswerServer
{
public:
    explicit FixedAnswerServer(QByteArray body) : m_body(std::move(body))
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_fd, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FixedAnswerServer()
    {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    quint16 port() const { return m_port; }

private:
    void serve()
    {
        while (!m_stop) {
            const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return;
            QByteArray request;
            char buffer[4096];
            while (!request.contains("\r\n\r\n")) {
                const ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                request.append(buffer, n);
            }
            const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n";
            const QByteArray whole = head + m_body;
            for (qsizetype sent = 0; sent < whole.size();) {
                const ssize_t n = ::write(client, whole.constData() + sent, size_t(whole.size() - sent));
                if (n <= 0)
                    break;
                sent += n;
            }
            ::close(client);
        }
    }

    QByteArray m_body;
    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct CallFigures
{
    double longestTurnMs = 0;
    double threadCpuMs = 0;
    double wholeMs = 0;
    QString outcome;
};

// One GET through the real client, with a 1 ms timer on this thread measuring the longest gap between its turns.
CallFigures callThroughClient(const QByteArray &body)
{
    FixedAnswerServer server(body);
    NoSecrets secrets;
    TokenStorage tokens(secrets);
    ApiClient::Options options = ApiClient::defaultOptions();
    options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    ApiClient client(tokens, options);
    CallFigures figures;
    QElapsedTimer since, whole;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, &beat, [&] {
        figures.longestTurnMs = std::max(figures.longestTurnMs, double(since.nsecsElapsed()) / 1e6);
        since.restart();
    });
    const double cpuStart = threadMs();
    whole.start();
    since.start();
    beat.start(1);
    QFuture<Json> answer = client.get(QStringLiteral("/sync"));
    while (!answer.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    figures.longestTurnMs = std::max(figures.longestTurnMs, double(since.nsecsElapsed()) / 1e6);
    figures.wholeMs = double(whole.nsecsElapsed()) / 1e6;
    figures.threadCpuMs = threadMs() - cpuStart;
    beat.stop();
    try {
        const Json value = answer.takeResult();
        figures.outcome = QStringLiteral("read, %1 task(s) kept").arg(value["tasks"].size());
    } catch (const std::exception &e) {
        figures.outcome = QStringLiteral("refused: ") + QString::fromUtf8(e.what());
    }
    return figures;
}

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

    // 4. Hostile answers through the real client: the interface thread only receives them.
    {
        QByteArray overflowing = R"({"tasks":[)";
        for (int i = 0; i < 100000; ++i)
            overflowing += "1e999,";
        overflowing += R"({"id":"t","title":"x","date":"2025-03-21"}],"serverTime":"T2"})";
        const QByteArray badText = R"({"tasks":[{"id":"t","title":")" + QByteArray(30 * 1000 * 1000, '\xFF')
            + R"(","date":"2025-03-21"}],"serverTime":"T2"})";
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {}); // the skip line
        std::printf("\nhostile answers through the real client (interface thread: longest turn, CPU over the call)\n");
        struct Case
        {
            const char *label;
            const QByteArray *body;
            double wholeGoalMs;
        };
        for (const Case &c : {Case{"600 KB, 100,000 numbers past a double", &overflowing, 1000},
                              Case{"30 MB of bytes that are not UTF-8", &badText, 0}}) {
            std::vector<double> turns, cpu, whole, inline_;
            QString outcome;
            for (int i = 0; i < std::min(rounds, 3); ++i) {
                const CallFigures f = callThroughClient(*c.body);
                turns.push_back(f.longestTurnMs);
                cpu.push_back(f.threadCpuMs);
                whole.push_back(f.wholeMs);
                outcome = f.outcome;
                const double start = threadMs();
                g_sink += parseBoundedJson(*c.body, serviceAnswer).size();
                inline_.push_back(threadMs() - start);
            }
            const double turn = median(turns);
            std::printf("  %-40s %s\n", c.label, qPrintable(outcome));
            std::printf("    longest turn %.1f ms (goal < 16 ms: %s); interface-thread CPU %.1f ms; whole call %.0f ms%s\n",
                        turn, turn < 16 ? "met" : "MISSED", median(cpu), median(whole),
                        c.wholeGoalMs > 0 ? (median(whole) < c.wholeGoalMs ? " (goal < 1 s: met)" : " (goal < 1 s: MISSED)")
                                          : "");
            std::printf("    the same body read on the interface thread itself: %.0f ms\n", median(inline_));
        }
        qInstallMessageHandler(nullptr);
    }
    return 0;
}
