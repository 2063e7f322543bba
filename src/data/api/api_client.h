#pragma once

#include "core/json.h"
#include "core/serial_queue.h"
#include "data/api/api_errors.h"
#include "data/api/http_response.h"

#include <QFuture>
#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace vorela {

class TokenStorage;
class ApiStream;

// One part of a multipart form (the avatar upload sends one: `file`, "avatar.jpg", image/jpeg).
struct MultipartPart
{
    QByteArray name;
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};

using QueryItems = QList<std::pair<QString, QString>>;

// One request as a caller describes it. The body is kept as bytes, so the repeat after a token refresh sends
// exactly what the first attempt sent (a multipart form included).
struct ApiRequest
{
    QByteArray method = "GET";
    QString path; // "/me", or an absolute "http:" / "https:" address (media downloads)
    QueryItems query;
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body; // none: no body at all
    QByteArray contentType;
    QList<int> acceptedStatuses; // answers counted as success besides 200..299 (the catalog's 304)
    std::optional<qint64> maxBodyBytes; // a lower cap than the client's for this buffered answer (a picture)

    static ApiRequest withJson(QByteArray method, QString path, const Json &body);
    static ApiRequest withForm(QByteArray method, QString path, const QList<MultipartPart> &parts);
};

// The one door to the service: JSON over HTTPS under one base address.
//
// Asynchrony: every call answers a QFuture completed on this thread's event loop. Chain on it with a context:
//
//     api.get("/me").then(this, [this](QFuture<Json> answer) {
//         try {
//             const Json profile = answer.result();
//             ...
//         } catch (const ApiException &e) {
//             showMessage(e.message());
//         }
//     });
//
// Prefer one continuation that takes the future over then() + onFailed(): Qt 6.4's onFailed() crashes on a
// cancelled chain (a call still open when the client is destroyed), where a continuation is simply not run.
// A continuation attached to a finished future runs at once; one attached earlier runs when the answer arrives.
// QFuture::unwrap() flattens a continuation that starts another call. Tests wait with QSignalSpy on a
// QFutureWatcher (tests/support/future_wait.h), never by blocking the thread.
//
// What the client decides so that no caller repeats it:
// - The stored access token goes as "Authorization: Bearer ..." only to the API origin (same scheme, host and
//   port as the base address) and only over https, or over http when the base is a loopback address (the
//   development service). Other hosts never see it, and API calls follow redirects only within that origin.
// - A 401 from the API origin on a path outside /auth/ refreshes the tokens once (POST /auth/refresh without a
//   bearer header, with the same time-outs) and repeats the same request. Such failures are handled one at a
//   time, each with the refresh token stored at its turn. A refresh answered 401 or 403, or a repeat answered
//   401, deletes the tokens and emits sessionExpired(); the caller then gets the first 401. Any other refresh
//   failure keeps the session and the caller gets the first 401. A repeat that fails otherwise (a 403, a 500,
//   ...) gives the caller that failure. No refresh token stored: sessionExpired() and the first 401.
// - Time-outs: the connection must be made within connect (15 s); then no more than receive (60 s; stream: 180 s
//   for streamed calls) may pass without data. A slow answer is never cut by the connect time-out. Besides, a
//   JSON or raw call must end within its deadline (120 s) and a download within its own (15 min), however
//   steadily data trickles in; a streamed call has no deadline (a reply may run long).
// - Sizes: a buffered answer over maxBodyBytes (or its request's lower cap) fails (TooLarge) as soon as that is known: an announced
//   Content-Length over it before the body, a body passing it at once. The toolkit's own read buffer holds at most
//   readBufferBytes, so memory stays near the cap whatever the peer sends. A streamed line over maxLineBytes fails
//   the stream the same way. Answers are parsed with the nesting and member limits of core/json_parse.h, on a
//   worker thread: however large or damaged a body is, this thread only takes the finished value.
// - Streams are read off a connection of their own (StreamReply), asked for uncompressed: a body that stops
//   before its end (a chunked body without its last chunk, fewer bytes than its Content-Length, a reset) fails
//   the stream, wherever the cut falls, and never ends it as if it were whole.
// - JSON calls fail with ApiException (toApiException); the transport calls (send, stream, download) fail with
//   the TransportError itself.
class ApiClient : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QUrl baseUrl;
        int connectTimeoutMs = 15000;
        int receiveTimeoutMs = 60000;
        int streamTimeoutMs = 180000;
        int requestDeadlineMs = 120000;     // a whole JSON or raw call, refresh and repeat each on its own
        int downloadDeadlineMs = 15 * 60000; // a whole download
        qint64 maxBodyBytes = 32 * 1024 * 1024; // a buffered answer larger than this fails
        qint64 maxLineBytes = 1024 * 1024;      // a streamed line longer than this fails the stream
        qint64 readBufferBytes = 256 * 1024;    // what the toolkit may hold of an answer before it is taken
    };
    // The deployment's base address with the standard time-outs. When that base is a loopback http address (a
    // development build), the environment variable VORELA_API_BASE_URL may name another loopback http origin.
    static Options defaultOptions();
    // A deployment address of the service's own web pages (the privacy page, the installer). When it lies on the
    // built-in service origin and that origin was moved by VORELA_API_BASE_URL (a development build), it follows
    // to the moved origin, keeping its path; any other address is answered as configured.
    static QUrl serviceAddress(const QString &configured);

    explicit ApiClient(TokenStorage &tokens, Options options = defaultOptions(), QObject *parent = nullptr);
    ~ApiClient() override;

    // JSON calls. Each answers the decoded body: a map, a list, or null when the answer has none.
    QFuture<Json> get(const QString &path, const QueryItems &query = {});
    QFuture<Json> post(const QString &path); // no body at all
    QFuture<Json> post(const QString &path, const Json &body);
    QFuture<Json> post(const QString &path, const QList<MultipartPart> &form);
    QFuture<Json> patch(const QString &path, const Json &body);
    QFuture<Json> del(const QString &path);
    QFuture<Json> call(ApiRequest request);

    // Transport calls, through the same token and refresh steps.
    // The raw answer; a status outside 200..299 and `acceptedStatuses` fails with TransportError::Kind::Status.
    QFuture<HttpResponse> send(ApiRequest request);
    // A streamed answer read line by line (see ApiStream); nothing is sent before ApiStream::start().
    ApiStream *stream(ApiRequest request, QObject *parent = nullptr);
    // GET `pathOrUrl` into `targetPath` + ".part", then moves it onto `targetPath` and answers that path.
    // `onProgress` gets received / announced total, or 0 when no total is announced (or the body is compressed).
    // A failed download leaves no partial file. A second download to a target that is still downloading answers
    // the first one's future. With `expectedBytes`, a file of any other size fails (TransportError::Kind::BadBody),
    // and the transfer stops as soon as it passes that size.
    QFuture<QString> download(const QString &pathOrUrl, const QString &targetPath,
                              std::function<void(double)> onProgress = {},
                              std::optional<qint64> expectedBytes = std::nullopt);

    // The failure of an API operation as the user is told it.
    static ApiException toApiException(const TransportError &failure);
    // The answer's body as JSON: null for an empty body; TransportError::Kind::BadBody when it is not JSON.
    static Json decodeBody(const HttpResponse &response);

    QUrl urlFor(const QString &path, const QueryItems &query = {}) const;
    bool sendsTokenTo(const QUrl &url) const;
    const Options &options() const { return m_options; }
    QNetworkAccessManager &network() { return m_network; }

signals:
    // The service refused the session (or no refresh token is stored). The session controller ends it.
    void sessionExpired();

private:
    friend class ApiStream;
    struct Call;
    void start(const std::shared_ptr<Call> &call);
    void issue(const std::shared_ptr<Call> &call, const std::optional<QString> &accessToken);
    void readBody(const std::shared_ptr<Call> &call);
    qint64 bodyCap(const Call &call) const;
    void finishCall(const std::shared_ptr<Call> &call);
    void succeed(const std::shared_ptr<Call> &call, const HttpResponse &response);
    void fail(const std::shared_ptr<Call> &call, const TransportError &failure);
    void refreshAndRepeat(const std::shared_ptr<Call> &call, SerialQueue::Done done);
    void endSession(const std::shared_ptr<Call> &call, const TransportError &failure);
    void announceExpiry();

    TokenStorage &m_tokens;
    Options m_options;
    QNetworkAccessManager m_network;
    SerialQueue m_refreshes;
    QHash<QString, QFuture<QString>> m_downloads;
};

// A streamed answer ("data:" lines and the like), read line by line as it arrives. Connect the signals, then
// start(). Exactly one of finished() and failed() ends it, unless cancel() came first (then neither comes).
class ApiStream : public QObject
{
    Q_OBJECT
public:
    ~ApiStream() override;

    void start();
    // Stops reading at once and releases the answer; no signal follows.
    void cancel();
    // Why the stream failed, once failed() was emitted. Before the answer started, a status outside 200..299
    // carries the whole error body in `response()`.
    const std::optional<TransportError> &error() const { return m_error; }
    // Once finished(): what followed the last "\n", never delivered as a line (empty when the body ended on a line
    // end). A reader for which every line counts treats a body that ends inside a line as cut.
    QByteArray unfinishedLine() const;

signals:
    // One complete line, without its "\n" (and without a "\r" before it).
    void lineReceived(const QByteArray &line);
    // The body ended. A last line without "\n" is not delivered; see unfinishedLine().
    void finished();
    void failed();

private:
    friend class ApiClient;
    ApiStream(ApiClient *client, std::shared_ptr<ApiClient::Call> call, QObject *parent);

    QPointer<ApiClient> m_client;
    std::shared_ptr<ApiClient::Call> m_call;
    std::optional<TransportError> m_error;
    bool m_started = false;
};

} // namespace vorela
