#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <utility>

namespace vorela::test {

// A scripted HTTP/1.1 server on 127.0.0.1 and a free port, running on the test's own event loop (no threads), for
// driving the real network client through every answer a service can give: at once, later, streamed piece by
// piece, cut off, or never.
class TestHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QByteArray path;
        QByteArray query;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(QByteArrayView name) const;
        bool hasHeader(QByteArrayView name) const;
    };

    // One request waiting for its answer. Keep the pointer to answer later; drop it to never answer.
    class Exchange
    {
    public:
        explicit Exchange(QTcpSocket *socket) : m_socket(socket) {}
        void reply(int status, const QByteArray &body, QList<std::pair<QByteArray, QByteArray>> headers = {},
                   const QByteArray &contentType = "application/json");
        // A chunked answer: the head now, then pieces, then the end (or a cut).
        void beginStream(int status = 200, const QByteArray &contentType = "text/event-stream");
        void sendChunk(const QByteArray &bytes);
        void endStream();
        // Closes the connection at once, whatever was sent (a reset).
        void cut();
        // Closes the connection in order after what was sent.
        void close();
        // Writes raw bytes (a hand-made answer).
        void writeRaw(const QByteArray &bytes);
        bool isOpen() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }
        // Bytes written here that the connection has not taken yet.
        qint64 unsentBytes() const { return m_socket ? m_socket->bytesToWrite() : 0; }

    private:
        QPointer<QTcpSocket> m_socket;
    };
    using ExchangePtr = std::shared_ptr<Exchange>;
    using Handler = std::function<void(const Request &request, const ExchangePtr &exchange)>;

    explicit TestHttpServer(QObject *parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>"
    QString origin() const;
    QString url(const QString &path) const { return origin() + path; }

    // Every request goes to the handler; without one the answer is 404 with an empty JSON object.
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Accept connections and never read or answer them.
    void setSilent(bool silent) { m_silent = silent; }

    QList<Request> requests;

signals:
    void requestArrived();

private:
    void onConnection();
    void onData(QTcpSocket *socket);

    QTcpServer m_server;
    Handler m_handler;
    bool m_silent = false;
    QList<QPointer<QTcpSocket>> m_silentSockets;
};

// An answer body of a JSON object built from text, e.g. json(R"({"message":"x"})").
inline QByteArray json(const char *text) { return QByteArray(text); }

} // namespace vorela::test
