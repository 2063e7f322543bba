// Hostile answers: what it costs the app to refuse them, against the cost of a normal answer.
//  - a 1 GB chunked answer to GET /me from a loopback server: time until the client refuses it and the peak
//    resident memory of the process around it;
//  - a map of 100,000 keys (1.3 MB), refused by the bounded parser, against the library's plain ordered parse;
//  - a normal sync answer of 5,000 tasks (about 3.9 MB), parsed plainly and with the limits and the indexed maps.
//
//   build/bench/hostile [rounds]      (default 5; medians)
#include "core/json_parse.h"
#include "data/api/api_client.h"
#include "data/api/token_storage.h"
#include "data/api/secret_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vorela;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeMs(const std::function<void()> &run, int rounds)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

// Resident memory now and at its peak, in MB, from /proc.
std::pair<double, double> residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    double now = 0, peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            const auto value = [&] { return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0; };
            if (line.startsWith("VmRSS:"))
                now = value();
            else if (line.startsWith("VmHWM:"))
                peak = value();
        }
    }
    return {now, peak};
}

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

    // 1. The 1 GB answer, first, so that the peak belongs to it.
    {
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

    // 2. 100,000 keys.
    const QByteArray keys = manyKeys(100000);
    const double plainKeys = timeMs([&] { (void)!nlohmann::ordered_json::parse(keys.constData(), keys.constData() + keys.size()); },
                                    std::min(rounds, 1));
    const double boundedKeys = timeMs([&] { (void)parseBoundedJson(keys); }, rounds);
    const QByteArray atLimit = manyKeys(10000);
    const double plainLimit = timeMs([&] { (void)!nlohmann::ordered_json::parse(atLimit.constData(), atLimit.constData() + atLimit.size()); }, rounds);
    const double boundedLimit = timeMs([&] { (void)parseBoundedJson(atLimit); }, rounds);

    // 3. A normal sync answer.
    const QByteArray normal = normalAnswer(5000);
    const double plainNormal = timeMs([&] { (void)!nlohmann::ordered_json::parse(normal.constData(), normal.constData() + normal.size()); }, rounds);
    const double boundedNormal = timeMs([&] { (void)parseBoundedJson(normal); }, rounds);

    std::printf("hostile: medians of %d rounds, ms             before (plain ordered parse)   after (bounded, indexed)\n", rounds);
    std::printf("  100,000 keys (%.1f MB), refused after        %12.1f %26.1f\n", keys.size() / 1e6, plainKeys, boundedKeys);
    std::printf("  10,000 keys (%.2f MB), the limit, parsed     %12.1f %26.1f\n", atLimit.size() / 1e6, plainLimit, boundedLimit);
    std::printf("  normal sync answer, 5,000 tasks (%.1f MB)    %12.1f %26.1f\n", normal.size() / 1e6, plainNormal, boundedNormal);
    std::printf("  peak resident memory of the whole run: %.1f MB\n", residentMb().second);
    return 0;
}
