/*
 * Carries one HTTP/1.1 exchange over a socket of its own and presents it as a QNetworkReply.
 * connectSocket() hands the whole request to the socket; arriving bytes then drive pull(), which
 * appends them to m_in and lets parse() step through the stages and move body bytes to m_out, from
 * where readData() serves the client. m_stage and m_in persist between calls, so an answer may
 * arrive cut at any byte. complete() and fail() are the two ways to the end: both set m_ended
 * before they emit anything, and code that has called something able to end the reply checks that
 * flag before going on.
 */
#include "data/api/stream_reply.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace vorela {

namespace {

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr() also finds the terminating zero of its text, so a NUL byte has to be ruled out
    // separately.
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

// A line break inside a name or value would end the header line early and turn the rest into a
// header of its own.
bool isHeaderSafe(const QByteArray &text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

// "0".."9" only, at most 18 of them (so the value fits), none for an empty text.
bool readDecimal(const QByteArray &text, qint64 &value)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    qint64 out = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + (c - '0');
    }
    value = out;
    return true;
}

// Fifteen digits give at most 2^60 - 1, which fits a qint64. "1a" becomes 1, then 1 * 16 + 10 =
// 26. On failure `value` is left as it was.
bool readHex(const QByteArray &text, qint64 &value)
{
    if (text.isEmpty() || text.size() > 15)
        return false;
    qint64 out = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        out = out * 16 + digit;
    }
    value = out;
    return true;
}

} // namespace

StreamReply::StreamReply(const QNetworkRequest &request, const QByteArray &method, const QByteArray &body,
                         QObject *parent)
    : QNetworkReply(parent), m_method(method), m_body(body)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::CustomOperation);
    setAttribute(QNetworkRequest::CustomVerbAttribute, method);
    // Unbuffered makes reads go straight to readData(), so that QIODevice does not read ahead into
    // a second buffer beside m_out.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // Started from the event loop, so that the caller connects its signals first (as with the toolkit's replies).
    QTimer::singleShot(0, this, [this] { connectSocket(); });
}

StreamReply::~StreamReply()
{
    // The socket is a child and would outlive this class's members until the QObject base deletes
    // it; its signals must be cut off before that.
    dropSocket();
}

void StreamReply::connectSocket()
{
    // abort() may have been called before the event loop got here; then no connection is opened.
    if (m_ended)
        return;
    const QUrl address = url();
    const QString scheme = address.scheme().toLower();
    const bool secure = scheme == QLatin1String("https");
    if ((!secure && scheme != QLatin1String("http")) || address.host().isEmpty()) {
        fail(ProtocolUnknownError, QStringLiteral("Only http and https addresses are streamed"));
        return;
    }
    QTcpSocket *socket = nullptr;
    if (secure) {
        auto *ssl = new QSslSocket(this);
        // The request's configuration, which verifies the peer unless someone chose otherwise (nobody here).
        ssl->setSslConfiguration(request().sslConfiguration());
        connect(ssl, &QSslSocket::encrypted, this, [this] { emit encrypted(); });
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
    }
    m_socket = socket;
    // The socket gets the same limit, so that a body nobody takes stops there and TCP flow control
    // holds the sender back.
    if (m_bufferLimit > 0)
        socket->setReadBufferSize(m_bufferLimit);
    // The count covers head and body together, so the progress is capped at the body's size, while
    // requestSent() waits for all of m_requestSize.
    connect(socket, &QAbstractSocket::bytesWritten, this, [this](qint64 written) {
        m_written += written;
        emit uploadProgress(std::min(m_written, qint64(m_body.size())), m_body.size());
        if (!m_sent && m_written >= m_requestSize) {
            m_sent = true;
            emit requestSent();
        }
    });
    connect(socket, &QIODevice::readyRead, this, &StreamReply::pull);
    connect(socket, &QAbstractSocket::errorOccurred, this, &StreamReply::onSocketError);
    // A close can arrive as an error and as a disconnect. Whichever ends the reply first also
    // drops these connections, so the other has no effect.
    connect(socket, &QAbstractSocket::disconnected, this, &StreamReply::onSocketError);
    const int port = address.port(secure ? 443 : 80);
    const QByteArray bytes = requestBytes();
    m_requestSize = bytes.size();
    if (secure)
        static_cast<QSslSocket *>(socket)->connectToHostEncrypted(address.host(), quint16(port));
    else
        socket->connectToHost(address.host(), quint16(port));
    // Written once the connection (and its encryption) is up; the socket keeps it until then.
    socket->write(bytes);
}

QByteArray StreamReply::requestBytes() const
{
    const QUrl address = url();
    QByteArray target = address.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty() || target.at(0) != '/')
        target.prepend('/');
    QByteArray host = address.host(QUrl::FullyEncoded).toUtf8();
    // QUrl gives an IPv6 host without its brackets, and the port would be ambiguous without them:
    // "::1" on port 8080 becomes "[::1]:8080".
    if (host.contains(':'))
        host = '[' + host + ']';
    const bool secure = address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (address.port() > 0 && address.port() != (secure ? 443 : 80))
        host += ':' + QByteArray::number(address.port());

    QByteArray out = m_method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    bool encodingAsked = false;
    for (const QByteArray &name : request().rawHeaderList()) {
        const QByteArray value = request().rawHeader(name);
        const QByteArray lower = name.toLower();
        // These headers are written here from the address and the body; a second copy from the
        // caller could contradict the real framing.
        if (lower == "host" || lower == "content-length" || lower == "connection" || lower == "transfer-encoding")
            continue;
        if (!isHeaderSafe(name) || !isHeaderSafe(value) || name.isEmpty())
            continue;
        encodingAsked = encodingAsked || lower == "accept-encoding";
        out += name + ": " + value + "\r\n";
    }
    // A caller's own Accept-Encoding is sent as it stands, but endHead() still refuses a coding
    // other than identity.
    if (!encodingAsked)
        out += "Accept-Encoding: identity\r\n";
    // An empty POST announces a length of 0, while GET and HEAD without a body send no length at
    // all.
    if (!m_body.isEmpty() || (m_method != "GET" && m_method != "HEAD"))
        out += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += m_body;
    return out;
}

void StreamReply::setReadBufferSize(qint64 size)
{
    QNetworkReply::setReadBufferSize(size);
    // Zero, or a negative size taken as zero, means no limit. Before the socket exists the value
    // is only kept, and connectSocket() applies it.
    m_bufferLimit = std::max<qint64>(size, 0);
    if (m_socket)
        m_socket->setReadBufferSize(m_bufferLimit);
}

qint64 StreamReply::bytesAvailable() const
{
    return m_out.size() + QNetworkReply::bytesAvailable();
}

qint64 StreamReply::readData(char *data, qint64 maxSize)
{
    const qint64 take = std::min<qint64>(maxSize, m_out.size());
    if (take > 0) {
        std::memcpy(data, m_out.constData(), size_t(take));
        m_out.remove(0, take);
    }
    // Room again: what waits on the connection is read on.
    if (!m_ended && m_socket && m_socket->bytesAvailable() > 0 && (m_bufferLimit == 0 || m_out.size() < m_bufferLimit))
        QMetaObject::invokeMethod(this, &StreamReply::pull, Qt::QueuedConnection);
    // The end is reported only once m_out is empty, so bytes still waiting when the reply ended
    // can be read after finished(). Until then 0 means nothing yet.
    if (take == 0 && m_ended)
        return -1;
    return take;
}

void StreamReply::pull()
{
    if (m_ended || !m_socket)
        return;
    if (m_bufferLimit > 0 && m_out.size() >= m_bufferLimit)
        return; // taken up again by readData()
    m_in += m_socket->readAll();
    const qint64 before = m_out.size();
    parse();
    if (m_ended)
        return;
    // Signalled once per pull, however many chunks parse() went through.
    if (m_out.size() > before) {
        emit downloadProgress(m_received, m_total);
        emit readyRead();
    }
    // Comes after readyRead(), so the last bytes are announced before finished(). If a slot
    // aborted in between, complete() does nothing.
    if (m_stage == Stage::Done)
        complete();
}

// False means either that the line is not complete yet or that the reply has failed; callers
// return in both cases, and m_ended tells them apart. The limit includes the line break, and a
// bare LF is accepted as well as CRLF.
bool StreamReply::takeLine(QByteArray &line, qint64 limit, const char *what)
{
    const qsizetype end = m_in.indexOf('\n');
    if (end < 0) {
        // An unfinished line over the limit fails now, so m_in cannot grow while a line break is
        // awaited.
        if (m_in.size() > limit)
            fail(ProtocolFailure, QStringLiteral("The %1 is too long").arg(QLatin1String(what)));
        return false;
    }
    if (end + 1 > limit) {
        fail(ProtocolFailure, QStringLiteral("The %1 is too long").arg(QLatin1String(what)));
        return false;
    }
    line = m_in.left(end);
    m_in.remove(0, end + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

bool StreamReply::takeHeadLine(QByteArray &line, const char *what)
{
    if (!takeLine(line, kMaxHeadBytes - m_headBytes, what))
        return false;
    // The 2 stands for the CRLF: "HTTP/1.1 200 OK" costs 17 bytes and leaves 65519. The count is
    // not reset, so interim answers, the final head and the trailer share one budget.
    m_headBytes += line.size() + 2;
    return true;
}

void StreamReply::takeBody()
{
    // With 10 bytes remaining and 4 arrived, 4 are moved and 6 remain for the next pull.
    const qint64 take = std::min<qint64>(m_remaining, m_in.size());
    m_out += m_in.left(take);
    m_in.remove(0, take);
    m_received += take;
    m_remaining -= take;
}

void StreamReply::parse()
{
    // Each stage either breaks to go on with the bytes at hand or returns to wait for more; the
    // next pull() resumes at the same stage.
    while (!m_ended) {
        switch (m_stage) {
        case Stage::Status: {
            QByteArray line;
            if (!takeHeadLine(line, "answer's head"))
                return;
            // "HTTP/1.x 200 OK"
            if (!(line.startsWith("HTTP/1.1 ") || line.startsWith("HTTP/1.0 ")) || line.size() < 12
                || (line.size() > 12 && line.at(12) != ' ')) {
                fail(ProtocolFailure, QStringLiteral("The answer does not begin with an HTTP status line"));
                return;
            }
            qint64 status = 0;
            // The prefix takes 9 characters and the status the next 3. "099" is all digits but
            // below 100, so it is refused.
            if (!readDecimal(line.mid(9, 3), status) || status < 100) {
                fail(ProtocolFailure, QStringLiteral("The answer's status is not a number"));
                return;
            }
            m_status = int(status);
            m_reason = line.mid(13);
            // An interim answer may have left its headers here; they must not mix with those of
            // the final one.
            m_headers.clear();
            m_headerLines = 0;
            m_stage = Stage::Headers;
            break;
        }
        case Stage::Headers: {
            QByteArray line;
            if (!takeHeadLine(line, "answer's head"))
                return;
            if (line.isEmpty()) {
                if (!endHead())
                    return;
                break;
            }
            if (++m_headerLines > kMaxHeaderLines) {
                fail(ProtocolFailure, QStringLiteral("The answer has too many headers"));
                return;
            }
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = colon > 0 ? line.left(colon) : QByteArray();
            // A blank is no token character, so "Name : x" fails, and so does a continuation line
            // that begins with a blank.
            if (name.isEmpty() || !std::all_of(name.cbegin(), name.cend(), isTokenChar)) {
                fail(ProtocolFailure, QStringLiteral("The answer has a malformed header"));
                return;
            }
            m_headers.append({name, line.mid(colon + 1).trimmed()});
            break;
        }
        case Stage::ChunkSize: {
            QByteArray line;
            if (!takeLine(line, kMaxChunkLineBytes, "chunk size line"))
                return;
            const qsizetype extension = line.indexOf(';');
            // A chunk extension is ignored: "1a;x=y" is read as "1a", 26 bytes. Blanks after the
            // size are dropped, blanks before it make it malformed.
            QByteArray size = extension >= 0 ? line.left(extension) : line;
            while (size.endsWith(' ') || size.endsWith('\t'))
                size.chop(1);
            qint64 value = 0;
            if (!readHex(size, value)) {
                fail(ProtocolFailure, QStringLiteral("The answer has a malformed chunk size"));
                return;
            }
            m_remaining = value;
            m_stage = value == 0 ? Stage::Trailer : Stage::ChunkData;
            break;
        }
        case Stage::ChunkData: {
            if (m_in.isEmpty())
                return;
            takeBody();
            if (m_remaining == 0)
                m_stage = Stage::ChunkEnd;
            break;
        }
        case Stage::ChunkEnd:
            // Waits for both bytes, since the CRLF itself may arrive split. If a chunk said 5 but
            // carried 6, the sixth byte is found here and fails.
            if (m_in.size() < 2)
                return;
            if (!m_in.startsWith("\r\n")) {
                fail(ProtocolFailure, QStringLiteral("A chunk of the answer does not end where its size says"));
                return;
            }
            m_in.remove(0, 2);
            m_stage = Stage::ChunkSize;
            break;
        case Stage::Trailer: {
            QByteArray line;
            if (!takeHeadLine(line, "answer's trailer"))
                return;
            // Trailer lines are read and dropped; only the empty one matters, as it ends the body.
            if (line.isEmpty())
                m_stage = Stage::Done;
            break;
        }
        case Stage::Length: {
            // Tested before m_in, so that a Content-Length of 0 ends at once and does not wait for
            // bytes that never come.
            if (m_remaining == 0) {
                m_stage = Stage::Done;
                break;
            }
            if (m_in.isEmpty())
                return;
            takeBody();
            break;
        }
        // No count tells where this body ends, so the stage stays until onSocketError() sees the
        // peer close.
        case Stage::UntilClose:
            m_received += m_in.size();
            m_out += m_in;
            m_in.clear();
            return;
        case Stage::Done:
            m_in.clear(); // the connection closes after this answer; anything more is not read
            return;
        }
    }
}

// Decides how the body is framed and publishes the head. Returns false when the reply has ended,
// whether by a failure here or by a slot that aborted it.
bool StreamReply::endHead()
{
    if (m_status < 200) {
        // An interim answer ("100 Continue"): the real one follows.
        if (m_status == 101) {
            fail(ProtocolFailure, QStringLiteral("The service switched protocols"));
            return false;
        }
        m_stage = Stage::Status;
        return true;
    }
    QByteArray transferEncoding;
    QList<QByteArray> lengths;
    QByteArray contentEncoding;
    for (const auto &[name, value] : m_headers) {
        const QByteArray lower = name.toLower();
        if (lower == "transfer-encoding")
            transferEncoding += (transferEncoding.isEmpty() ? "" : ",") + value;
        else if (lower == "content-length")
            for (const QByteArray &part : value.split(','))
                lengths << part.trimmed();
        else if (lower == "content-encoding")
            contentEncoding += (contentEncoding.isEmpty() ? "" : ",") + value;
    }
    // Headers as the toolkit's reply gives them: one value per name, repeated ones joined by ", ".
    QList<QByteArray> names;
    for (const auto &entry : m_headers) {
        if (!names.contains(entry.first.toLower()))
            names << entry.first.toLower();
    }
    // Names are grouped without regard to case and shown as first spelled: "Set-Cookie: a" and
    // "set-cookie: b" become "Set-Cookie" with "a, b".
    for (const QByteArray &lower : names) {
        QByteArray joined;
        QByteArray shown;
        for (const auto &[name, value] : m_headers) {
            if (name.toLower() != lower)
                continue;
            if (shown.isEmpty())
                shown = name;
            joined += (joined.isEmpty() ? "" : ", ") + value;
        }
        setRawHeader(shown, joined);
    }
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, m_reason);

    const QByteArray coding = contentEncoding.trimmed().toLower();
    // Status and headers are already set at this point, so the client can still look at them after
    // this failure.
    if (!coding.isEmpty() && coding != "identity") {
        fail(ProtocolFailure, QStringLiteral("The answer is compressed (%1) though it was asked for without")
                                  .arg(QString::fromLatin1(coding)));
        return false;
    }

    // Comes before any length: such an answer may announce a Content-Length, but no body follows
    // it.
    const bool noBody = m_method == "HEAD" || m_status == 204 || m_status == 304;
    if (noBody) {
        m_stage = Stage::Done;
    } else if (!transferEncoding.isEmpty()) {
        if (transferEncoding.trimmed().toLower() != "chunked") {
            fail(ProtocolFailure, QStringLiteral("The answer's transfer coding is not chunked"));
            return false;
        }
        m_stage = Stage::ChunkSize;
    } else if (!lengths.isEmpty()) {
        qint64 length = 0;
        for (const QByteArray &text : lengths) {
            qint64 value = 0;
            // Compared as texts, so "5, 5" is accepted while "5, 05" counts as a disagreement.
            if (!readDecimal(text, value) || (text != lengths.first())) {
                fail(ProtocolFailure, QStringLiteral("The answer's Content-Length is not one number"));
                return false;
            }
            length = value;
        }
        // Known only for this framing; otherwise m_total stays -1, which downloadProgress()
        // reports as unknown.
        m_total = length;
        m_remaining = length;
        m_stage = Stage::Length;
    } else {
        m_stage = Stage::UntilClose;
    }
    emit metaDataChanged();
    // A slot on metaDataChanged() may have called abort(), and parse() must then stop.
    return !m_ended;
}

void StreamReply::onSocketError()
{
    if (m_ended || !m_socket)
        return;
    // What arrived before the close still counts.
    if (m_socket->bytesAvailable() > 0) {
        // The limit is lifted for this one pull, because with the connection gone no later read
        // would bring in what the socket still holds.
        const qint64 limit = m_bufferLimit;
        m_bufferLimit = 0;
        pull();
        m_bufferLimit = limit;
        if (m_ended)
            return;
    }
    const QAbstractSocket::SocketError error = m_socket->error();
    const bool closed = error == QAbstractSocket::RemoteHostClosedError
        || m_socket->state() == QAbstractSocket::UnconnectedState;
    if (m_stage == Stage::UntilClose && error == QAbstractSocket::RemoteHostClosedError) {
        m_stage = Stage::Done;
        complete();
        return;
    }
    if (m_stage == Stage::Done) {
        complete();
        return;
    }
    // The unqualified codes passed to fail() are QNetworkReply's, though some share their names
    // with the socket's.
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        fail(ConnectionRefusedError, m_socket->errorString());
        break;
    case QAbstractSocket::HostNotFoundError:
        fail(HostNotFoundError, m_socket->errorString());
        break;
    case QAbstractSocket::SocketTimeoutError:
        fail(TimeoutError, m_socket->errorString());
        break;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        fail(SslHandshakeFailedError, m_socket->errorString());
        break;
    case QAbstractSocket::NetworkError:
        fail(UnknownNetworkError, m_socket->errorString());
        break;
    default:
        // A disconnect without one of the causes above comes here, and the unconnected state marks
        // it as a close before the end.
        if (closed || error == QAbstractSocket::RemoteHostClosedError)
            fail(RemoteHostClosedError, QStringLiteral("The connection closed before the answer ended"));
        else
            fail(UnknownNetworkError, m_socket->errorString());
        break;
    }
}

void StreamReply::dropSocket()
{
    if (m_socket) {
        // Disconnected first, because abort() can emit disconnected() at once and would lead back
        // into onSocketError().
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void StreamReply::complete()
{
    if (m_ended)
        return;
    m_ended = true;
    dropSocket();
    // Set before the signal, so that isFinished() is already true in the slots.
    setFinished(true);
    emit finished();
}

void StreamReply::fail(NetworkError code, const QString &text)
{
    if (m_ended)
        return;
    // Set before the signals, so that a slot calling abort() finds nothing left to end. Body bytes
    // already in m_out stay readable.
    m_ended = true;
    dropSocket();
    setError(code, text);
    setFinished(true);
    emit errorOccurred(code);
    emit finished();
}

void StreamReply::abort()
{
    if (m_ended)
        return;
    // Cleared before fail() emits, so its slots find no body left to read. An answer that had
    // already ended keeps its bytes, as the check above returns first.
    m_out.clear();
    fail(OperationCanceledError, QStringLiteral("Operation canceled"));
}

} // namespace vorela

#include "moc_stream_reply.cpp"
