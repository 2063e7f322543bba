/*
 * Speaks just enough HTTP/1.1 to script a service's answers on the test's event loop. Bytes from a
 * connection collect in a property of its socket until a whole request is there; the request is
 * then recorded and passed to the handler with an exchange that can write the answer now or later.
 * An exchange only watches its socket, so once the socket is deleted its writing methods do
 * nothing. In silent mode connections are accepted and kept, but nothing is read from them.
 */
#include "test_http_server.h"

#include <QHostAddress>

namespace vorela::test {

namespace {

// A status not listed still makes a valid status line, e.g. "HTTP/1.1 418 Status".
const char *reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    default: return "Status";
    }
}

QByteArray head(int status, const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
    for (const auto &[name, value] : headers)
        text += name + ": " + value + "\r\n";
    // Each header ends its own line, so this second line break forms the empty line that closes
    // the head.
    return text + "\r\n";
}

} // namespace

QByteArray TestHttpServer::Request::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    // A missing header and one with an empty value look alike to isEmpty(); hasHeader() tells them
    // apart.
    return {};
}

bool TestHttpServer::Request::hasHeader(QByteArrayView name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TestHttpServer::Exchange::reply(int status, const QByteArray &body,
                                     QList<std::pair<QByteArray, QByteArray>> headers, const QByteArray &contentType)
{
    if (!m_socket)
        return;
    // Added even when `headers` already names a type; pass an empty contentType to send only your
    // own.
    if (!contentType.isEmpty() && !body.isEmpty())
        headers.prepend({"Content-Type", contentType});
    // 204 and 304 answers have no body in HTTP: bytes written after their head would be read as
    // the start of the next answer on the same connection.
    if (status != 204 && status != 304)
        headers.append({"Content-Length", QByteArray::number(body.size())});
    m_socket->write(head(status, headers));
    if (status != 204 && status != 304)
        m_socket->write(body);
}

void TestHttpServer::Exchange::beginStream(int status, const QByteArray &contentType)
{
    if (m_socket)
        m_socket->write(head(status, {{"Content-Type", contentType}, {"Transfer-Encoding", "chunked"}}));
}

void TestHttpServer::Exchange::sendChunk(const QByteArray &bytes)
{
    // The size is in hexadecimal (26 bytes give "1a"). An empty piece is skipped because a chunk
    // of size zero would end the stream.
    if (m_socket && !bytes.isEmpty())
        m_socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
}

void TestHttpServer::Exchange::endStream()
{
    if (m_socket)
        m_socket->write("0\r\n\r\n");
}

void TestHttpServer::Exchange::cut()
{
    if (m_socket) {
        // abort() throws away what is still buffered, so the bytes written so far are first handed
        // to the system as far as it takes them.
        m_socket->flush();
        m_socket->abort();
    }
}

void TestHttpServer::Exchange::close()
{
    if (m_socket)
        m_socket->disconnectFromHost();
}

void TestHttpServer::Exchange::writeRaw(const QByteArray &bytes)
{
    if (m_socket)
        m_socket->write(bytes);
}

TestHttpServer::TestHttpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::onConnection);
    m_server.listen(QHostAddress::LocalHost, 0);
}

QString TestHttpServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void TestHttpServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        if (m_silent) {
            // No signal of this socket is connected, so its requests stay unread even if silent
            // mode is switched off later.
            m_silentSockets.append(socket);
            continue;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestHttpServer::onData(QTcpSocket *socket)
{
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    // One read may bring part of a request or several in a row: each pass takes one complete
    // request, and the rest waits for more bytes.
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            break;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        const qsizetype question = request.target.indexOf('?');
        request.path = question < 0 ? request.target : request.target.left(question);
        request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // The 4 is the empty line after the head. With the head ending at 60 and a Content-Length
        // of 10, the request is complete at 74 bytes.
        if (buffer.size() < end + 4 + length)
            break;
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        // Recorded before the handler runs, so a handler can count the current request too; the
        // signal follows after the handler has returned.
        requests.append(request);
        auto exchange = std::make_shared<Exchange>(socket);
        if (m_handler)
            m_handler(request, exchange);
        else
            exchange->reply(404, "{}");
        emit requestArrived();
    }
    socket->setProperty("buffer", buffer);
}

} // namespace vorela::test
