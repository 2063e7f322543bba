#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPointer>

#include <utility>

class QTcpSocket;

namespace vorela {

// A streamed answer (HTTP/1.1 over its own connection), read so that the end of its body is known exactly.
//
// The toolkit's own reply reports a body that stops early as a finished answer when the peer closes the
// connection in order: a chunked body without its last chunk, a body shorter than its Content-Length, a close
// inside a chunk. For a stream that is the one thing that must not happen, since a cut answer would pass for a
// whole one. This reply keeps the framing itself:
// - a chunked body ends only with its last chunk (and the trailer's empty line); a body with a Content-Length
//   only with that many bytes; a body with neither (HTTP/1.0 style) only with the peer's orderly close;
// - a close or a reset before that end fails with RemoteHostClosedError, whatever arrived;
// - chunk sizes are hexadecimal digits only (at most 15), each chunk's data is followed by exactly CRLF; a
//   malformed size, a Transfer-Encoding other than chunked, or Content-Length values that disagree fail with
//   ProtocolFailure;
// - the head (status line and headers) and the trailer are bounded (kMaxHeadBytes, kMaxHeaderLines);
// - the request asks for the body without compression (Accept-Encoding: identity unless the caller set one),
//   and an answer that comes compressed all the same fails (ProtocolFailure) instead of being read as text;
// - https is verified as the toolkit verifies it (the system's authorities and the host name); a refused
//   certificate fails with SslHandshakeFailedError;
// - at most the read buffer's size of body waits here untaken; the connection is read no further until it is.
//
// It speaks to the client as a QNetworkReply does: metaDataChanged() once the head is in (status and headers as
// attributes and raw headers), readyRead() for body bytes, finished() once (after errorOccurred() on a failure),
// requestSent() and encrypted() for the connection's progress. abort() ends it at once with
// OperationCanceledError, as the toolkit's reply does. Redirects are not followed (a 3xx is an answer like any).
class StreamReply : public QNetworkReply
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxHeadBytes = 64 * 1024;
    static constexpr int kMaxHeaderLines = 100;
    static constexpr qint64 kMaxChunkLineBytes = 1024;

    // Sends `method` to the request's URL (http or https) with the request's raw headers and `body`.
    StreamReply(const QNetworkRequest &request, const QByteArray &method, const QByteArray &body,
                QObject *parent = nullptr);
    ~StreamReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }
    void setReadBufferSize(qint64 size) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    enum class Stage { Status, Headers, ChunkSize, ChunkData, ChunkEnd, Trailer, Length, UntilClose, Done };

    void connectSocket();
    QByteArray requestBytes() const;
    void pull();
    void parse();
    bool takeLine(QByteArray &line, qint64 limit, const char *what);
    // A line of the head (status line, headers) or of the trailer: all of them together stay within kMaxHeadBytes.
    bool takeHeadLine(QByteArray &line, const char *what);
    // Moves what has arrived of the current chunk, or of the Content-Length body, to the bytes for the reader.
    void takeBody();
    bool endHead();
    void onSocketError();
    // Lets go of the connection at once; none of its signals comes after.
    void dropSocket();
    void complete();
    void fail(NetworkError code, const QString &text);

    QPointer<QTcpSocket> m_socket;
    QByteArray m_method;
    QByteArray m_body;
    qint64 m_requestSize = 0;
    qint64 m_written = 0;
    bool m_sent = false;

    Stage m_stage = Stage::Status;
    QByteArray m_in;  // raw bytes of the connection not yet parsed
    QByteArray m_out; // body bytes waiting for the reader
    qint64 m_headBytes = 0;
    int m_headerLines = 0;
    int m_status = 0;
    QByteArray m_reason;
    QList<std::pair<QByteArray, QByteArray>> m_headers;
    qint64 m_remaining = 0; // of the current chunk, or of the Content-Length body
    qint64 m_received = 0;  // body bytes so far
    qint64 m_total = -1;    // the announced length, when there is one
    qint64 m_bufferLimit = 0;
    bool m_ended = false;
};

} // namespace vorela
