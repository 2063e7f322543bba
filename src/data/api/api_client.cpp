#include "data/api/api_client.h"
#include "core/json_parse.h"

#include "data/api/api_texts.h"
#include "data/api/stream_reply.h"
#include "data/api/token_storage.h"
#include "deployment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QRandomGenerator>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <limits>

namespace vorela {

namespace {

const QByteArray kJsonType = "application/json";

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// QNetworkReply reports an answer outside 200..299 as one of these; the answer itself arrived whole.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError)
        || error == QNetworkReply::ProtocolInvalidOperationError;
}

TransportError::Kind kindOf(QNetworkReply::NetworkError error, bool connected)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return TransportError::Kind::NoConnection;
    case QNetworkReply::TimeoutError:
        return connected ? TransportError::Kind::ReceiveTimeout : TransportError::Kind::ConnectTimeout;
    case QNetworkReply::OperationCanceledError:
        return TransportError::Kind::Cancelled;
    default:
        return TransportError::Kind::Other;
    }
}

QString scalarText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString messageOf(const Json &body)
{
    const auto it = body.find("message");
    if (it == body.end() || it->is_null())
        return api_texts::serverError();
    QString text;
    if (it->is_array()) {
        QStringList items;
        for (const Json &item : *it) {
            if (!item.is_null())
                items << scalarText(item);
        }
        text = items.join(api_texts::messageSeparator());
    } else {
        text = scalarText(*it);
    }
    return text.trimmed().isEmpty() ? api_texts::serverError() : text;
}

std::optional<QString> codeOf(const Json &body)
{
    const auto it = body.find("code");
    if (it == body.end() || it->is_null() || it->is_structured())
        return std::nullopt;
    return scalarText(*it);
}

std::optional<int> waitSecondsOf(const Json &body)
{
    const auto it = body.find("waitSeconds");
    if (it == body.end())
        return std::nullopt;
    double seconds = std::numeric_limits<double>::quiet_NaN();
    if (it->is_number()) {
        seconds = it->get<double>();
    } else if (it->is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(it->get<std::string>()).trimmed().toDouble(&ok);
        if (ok)
            seconds = parsed;
    }
    if (!std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return int(std::min(std::trunc(seconds), double(std::numeric_limits<int>::max())));
}

Json parseJson(const QByteArray &bytes)
{
    JsonLimits limits;
    limits.repairServiceText = true;
    return parseBoundedJson(bytes, limits);
}

QByteArray randomBoundary()
{
    QByteArray raw(12, Qt::Uninitialized);
    for (char &byte : raw)
        byte = char(QRandomGenerator::global()->bounded(256));
    return "vorela-" + raw.toHex();
}

QByteArray headerSafe(QByteArray text)
{
    for (char &c : text) {
        if (c == '"' || c == '\r' || c == '\n')
            c = '_';
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

ApiRequest ApiRequest::withJson(QByteArray method, QString path, const Json &body)
{
    ApiRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    request.contentType = kJsonType;
    return request;
}

ApiRequest ApiRequest::withForm(QByteArray method, QString path, const QList<MultipartPart> &parts)
{
    const QByteArray boundary = randomBoundary();
    QByteArray body;
    for (const MultipartPart &part : parts) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + headerSafe(part.name) + '"';
        if (!part.fileName.isEmpty())
            body += "; filename=\"" + headerSafe(part.fileName.toUtf8()) + '"';
        body += "\r\n";
        if (!part.contentType.isEmpty())
            body += "Content-Type: " + headerSafe(part.contentType) + "\r\n";
        body += "\r\n" + part.data + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    ApiRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = body;
    request.contentType = "multipart/form-data; boundary=" + boundary;
    return request;
}

// ---------------------------------------------------------------------------------------------------------------

struct ApiClient::Call
{
    enum class Mode { Buffer, Stream, Download };

    ApiRequest request;
    QUrl url;
    Mode mode = Mode::Buffer;
    bool raw = false;    // the token refresh: no bearer, no failure step
    bool repeat = false; // the attempt after a refresh
    bool cancelled = false;
    bool ended = false; // the outcome was delivered
    std::optional<TransportError> first401;
    SerialQueue::Done releaseRefresh; // held by a repeat until its answer's status is known

    std::function<void(const HttpResponse &)> onSuccess;
    std::function<void(const TransportError &)> onFailure;

    // The current attempt.
    QPointer<QNetworkReply> reply;
    bool connected = false;
    bool statusKnown = false;
    int status = 0;
    std::optional<TransportError::Kind> abortKind;
    QString abortDetail;
    QByteArray body;
    QByteArray carry;

    QPointer<ApiStream> stream;

    QString target;
    std::function<void(double)> progress;
    std::unique_ptr<QFile> part;
    std::optional<qint64> expectedBytes; // a download's announced size, when known

    bool statusAccepted() const
    {
        return statusKnown && ((status >= 200 && status <= 299) || request.acceptedStatuses.contains(status));
    }

    void release()
    {
        if (releaseRefresh) {
            auto done = std::move(releaseRefresh);
            releaseRefresh = nullptr;
            done();
        }
    }

    // Reads the status once it is known. A repeated stream holds the refresh line only until it is clear that
    // the new token was taken.
    void takeStatus()
    {
        if (statusKnown || !reply)
            return;
        const QVariant value = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!value.isValid())
            return;
        statusKnown = true;
        status = value.toInt();
        if (repeat && mode == Mode::Stream && statusAccepted())
            release();
    }

    bool openPart()
    {
        QDir().mkpath(QFileInfo(target).absolutePath());
        part = std::make_unique<QFile>(target + QStringLiteral(".part"));
        if (part->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return true;
        part.reset();
        return false;
    }

    void dropPartialFile()
    {
        if (part) {
            part->close();
            part->remove();
            part.reset();
        }
    }

    void abort(TransportError::Kind kind, const QString &detail)
    {
        if (abortKind || !reply)
            return;
        abortKind = kind;
        abortDetail = detail;
        reply->abort();
    }
};

// ---------------------------------------------------------------------------------------------------------------

ApiClient::Options ApiClient::defaultOptions()
{
    Options options;
    options.baseUrl = QUrl(QString::fromUtf8(deployment::apiBaseUrl));
    // A development build (whose base is plain http on loopback) can be pointed at another local port, as
    // scripts/run does when 8787 is taken. Only a loopback http origin is taken; a release build ignores it.
    const auto isLocalDevelopment = [](const QUrl &url) {
        return url.isValid() && url.scheme() == QLatin1String("http") && isLoopbackHost(url.host())
            && (url.path().isEmpty() || url.path() == QLatin1String("/")) && !url.hasQuery();
    };
    const QString override = qEnvironmentVariable("VORELA_API_BASE_URL");
    if (!override.isEmpty() && isLocalDevelopment(options.baseUrl)) {
        const QUrl local(override, QUrl::StrictMode);
        if (isLocalDevelopment(local))
            options.baseUrl = local.adjusted(QUrl::StripTrailingSlash);
        else
            qWarning("VORELA_API_BASE_URL is ignored: only a loopback http address is taken");
    }
    return options;
}

QUrl ApiClient::serviceAddress(const QString &configured)
{
    QUrl address(configured);
    const QUrl built(QString::fromUtf8(deployment::apiBaseUrl));
    const QUrl effective = defaultOptions().baseUrl;
    const auto sameOrigin = [](const QUrl &a, const QUrl &b) {
        return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
            && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(80) == b.port(80);
    };
    if (!address.isValid() || !sameOrigin(address, built) || sameOrigin(effective, built))
        return address;
    address.setScheme(effective.scheme());
    address.setHost(effective.host());
    address.setPort(effective.port());
    return address;
}

ApiClient::ApiClient(TokenStorage &tokens, Options options, QObject *parent)
    : QObject(parent), m_tokens(tokens), m_options(std::move(options))
{
    m_network.setAutoDeleteReplies(false);
}

ApiClient::~ApiClient() = default;

QUrl ApiClient::urlFor(const QString &path, const QueryItems &query) const
{
    QString address;
    if (path.startsWith(QLatin1String("http:"), Qt::CaseInsensitive)
        || path.startsWith(QLatin1String("https:"), Qt::CaseInsensitive)) {
        address = path;
    } else {
        address = m_options.baseUrl.toString(QUrl::StripTrailingSlash | QUrl::FullyEncoded) + path;
    }
    if (!query.isEmpty()) {
        QByteArray encoded;
        for (const auto &[key, value] : query) {
            if (!encoded.isEmpty())
                encoded += '&';
            encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        address += (address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'))
            + QString::fromLatin1(encoded);
    }
    return QUrl(address, QUrl::TolerantMode);
}

bool ApiClient::sendsTokenTo(const QUrl &url) const
{
    const QUrl &base = m_options.baseUrl;
    const QString scheme = url.scheme().toLower();
    if (scheme != base.scheme().toLower() || url.host().compare(base.host(), Qt::CaseInsensitive) != 0)
        return false;
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    if (url.port(defaultPort) != base.port(defaultPort))
        return false;
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(base.host());
}

// ---------------------------------------------------------------------------------------------------------------

ApiException ApiClient::toApiException(const TransportError &failure)
{
    // Only a whole answer with a refusing status has a message to read; the body of a cut, timed-out or
    // unreadable answer is not looked at again.
    const auto &response = failure.response();
    if (response && failure.kind() == TransportError::Kind::Status) {
        const Json body = parseJson(response->body);
        if (body.is_object())
            return ApiException(messageOf(body), response->status, codeOf(body), waitSecondsOf(body));
    }
    if (failure.kind() == TransportError::Kind::NoConnection || failure.kind() == TransportError::Kind::ConnectTimeout)
        return ApiException(api_texts::noConnection());
    return ApiException(api_texts::communicationError(), failure.status());
}

Json ApiClient::decodeBody(const HttpResponse &response)
{
    if (response.body.trimmed().isEmpty())
        return Json();
    Json body = parseJson(response.body);
    if (body.is_discarded())
        throw TransportError(TransportError::Kind::BadBody, QStringLiteral("The answer is not JSON"), response);
    return body;
}

QFuture<Json> ApiClient::get(const QString &path, const QueryItems &query)
{
    ApiRequest request;
    request.path = path;
    request.query = query;
    return call(std::move(request));
}

QFuture<Json> ApiClient::post(const QString &path)
{
    ApiRequest request;
    request.method = "POST";
    request.path = path;
    return call(std::move(request));
}

QFuture<Json> ApiClient::post(const QString &path, const Json &body)
{
    return call(ApiRequest::withJson("POST", path, body));
}

QFuture<Json> ApiClient::post(const QString &path, const QList<MultipartPart> &form)
{
    return call(ApiRequest::withForm("POST", path, form));
}

QFuture<Json> ApiClient::patch(const QString &path, const Json &body)
{
    return call(ApiRequest::withJson("PATCH", path, body));
}

QFuture<Json> ApiClient::del(const QString &path)
{
    ApiRequest request;
    request.method = "DELETE";
    request.path = path;
    return call(std::move(request));
}

QFuture<Json> ApiClient::call(ApiRequest request)
{
    request.headers.append({"Accept", kJsonType});
    // One continuation that takes the future, not then() + onFailed(): Qt 6.4's onFailed() reads a result that a
    // cancelled chain does not have (a call still open when the client is destroyed) and crashes.
    return send(std::move(request)).then(this, [](QFuture<HttpResponse> answer) -> Json {
        try {
            return decodeBody(answer.result()); // a shallow copy: the body's bytes are shared
        } catch (const TransportError &failure) {
            throw toApiException(failure);
        }
    });
}

QFuture<HttpResponse> ApiClient::send(ApiRequest request)
{
    auto promise = std::make_shared<QPromise<HttpResponse>>();
    promise->start();
    auto call = std::make_shared<Call>();
    call->url = urlFor(request.path, request.query);
    call->request = std::move(request);
    call->onSuccess = [promise](const HttpResponse &response) {
        promise->addResult(response); // the body is shared, not copied
        promise->finish();
    };
    call->onFailure = [promise](const TransportError &failure) {
        promise->setException(std::make_exception_ptr(failure));
        promise->finish();
    };
    QFuture<HttpResponse> answer = promise->future();
    start(call);
    return answer;
}

ApiStream *ApiClient::stream(ApiRequest request, QObject *parent)
{
    auto call = std::make_shared<Call>();
    call->mode = Call::Mode::Stream;
    call->url = urlFor(request.path, request.query);
    call->request = std::move(request);
    auto *stream = new ApiStream(this, call, parent);
    call->stream = stream;
    call->onSuccess = [stream = QPointer<ApiStream>(stream)](const HttpResponse &) {
        if (stream && !stream->m_call->cancelled)
            emit stream->finished();
    };
    call->onFailure = [stream = QPointer<ApiStream>(stream)](const TransportError &failure) {
        if (stream && !stream->m_call->cancelled) {
            stream->m_error = failure;
            emit stream->failed();
        }
    };
    return stream;
}

QFuture<QString> ApiClient::download(const QString &pathOrUrl, const QString &targetPath,
                                     std::function<void(double)> onProgress, std::optional<qint64> expectedBytes)
{
    const QString target = QFileInfo(targetPath).absoluteFilePath();
    if (const auto running = m_downloads.constFind(target); running != m_downloads.cend())
        return *running;

    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    auto call = std::make_shared<Call>();
    call->mode = Call::Mode::Download;
    call->request.path = pathOrUrl;
    call->url = urlFor(pathOrUrl);
    call->target = target;
    call->progress = std::move(onProgress);
    call->expectedBytes = expectedBytes;
    QPointer<ApiClient> self(this);
    call->onSuccess = [promise, target, self](const HttpResponse &) {
        if (self)
            self->m_downloads.remove(target);
        promise->addResult(target);
        promise->finish();
    };
    call->onFailure = [promise, target, self](const TransportError &failure) {
        if (self)
            self->m_downloads.remove(target);
        promise->setException(std::make_exception_ptr(failure));
        promise->finish();
    };
    QFuture<QString> answer = promise->future();
    m_downloads.insert(target, answer);
    start(call);
    return answer;
}

// ---------------------------------------------------------------------------------------------------------------

void ApiClient::start(const std::shared_ptr<Call> &call)
{
    if (call->cancelled) {
        call->release();
        return;
    }
    if (call->raw || !sendsTokenTo(call->url)) {
        issue(call, std::nullopt);
        return;
    }
    m_tokens.accessToken().then(this, [this, call](QFuture<std::optional<QString>> read) {
        std::optional<QString> token;
        try {
            token = read.result();
        } catch (...) {
            // An unreadable store holds no token: the request goes without one.
        }
        issue(call, token);
    });
}

void ApiClient::issue(const std::shared_ptr<Call> &call, const std::optional<QString> &accessToken)
{
    if (call->cancelled) {
        call->release();
        return;
    }
    call->connected = false;
    call->statusKnown = false;
    call->status = 0;
    call->abortKind.reset();
    call->abortDetail.clear();
    call->body.clear();
    call->carry.clear();
    call->dropPartialFile();

    QNetworkRequest request(call->url);
    for (const auto &[name, value] : call->request.headers)
        request.setRawHeader(name, value);
    if (!call->request.contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, call->request.contentType);
    // A POST without a body still says so; a server would otherwise wait for one.
    if (!call->request.body && call->request.method != "GET" && call->request.method != "HEAD")
        request.setHeader(QNetworkRequest::ContentLengthHeader, 0);
    const bool apiOrigin = sendsTokenTo(call->url);
    if (apiOrigin && accessToken && !call->raw)
        request.setRawHeader("Authorization", "Bearer " + accessToken->toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         apiOrigin ? QNetworkRequest::SameOriginRedirectPolicy
                                   : QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply *reply = nullptr;
    if (call->mode == Call::Mode::Stream) {
        // Read off a connection of its own, so that a body cut before its end is a failure, never a finished
        // answer; asked for uncompressed, so that each piece arrives as it is written.
        request.setRawHeader("Accept-Encoding", "identity");
        reply = new StreamReply(request, call->request.method, call->request.body.value_or(QByteArray()), this);
    } else if (call->request.body) {
        reply = m_network.sendCustomRequest(request, call->request.method, *call->request.body);
    } else {
        reply = m_network.sendCustomRequest(request, call->request.method, static_cast<QIODevice *>(nullptr));
    }
    call->reply = reply;
    // Bounded, so that a peer sending faster than the answer is taken cannot fill memory: the toolkit stops
    // reading the socket once this much is waiting.
    reply->setReadBufferSize(m_options.readBufferBytes);

    const int deadlineMs = call->mode == Call::Mode::Stream ? 0
        : call->mode == Call::Mode::Download                ? m_options.downloadDeadlineMs
                                                            : m_options.requestDeadlineMs;
    QTimer *deadline = nullptr;
    if (deadlineMs > 0) {
        deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, reply, [call] {
            call->abort(call->connected ? TransportError::Kind::ReceiveTimeout : TransportError::Kind::ConnectTimeout,
                        QStringLiteral("The answer did not end within the deadline"));
        });
        deadline->start(deadlineMs);
    }

    const int idleMs = call->mode == Call::Mode::Stream ? m_options.streamTimeoutMs : m_options.receiveTimeoutMs;
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->start(m_options.connectTimeoutMs);
    connect(timer, &QTimer::timeout, reply, [call] {
        if (call->connected)
            call->abort(TransportError::Kind::ReceiveTimeout, QStringLiteral("No data within the receive time-out"));
        else
            call->abort(TransportError::Kind::ConnectTimeout, QStringLiteral("No connection within the time-out"));
    });
    // Any sign of a working connection ends the connect phase; each piece of data restarts the idle wait.
    auto activity = [call, timer, idleMs] {
        call->connected = true;
        timer->start(idleMs);
    };
    connect(reply, &QNetworkReply::requestSent, timer, activity);
    connect(reply, &QNetworkReply::encrypted, timer, activity);
    connect(reply, &QNetworkReply::uploadProgress, timer, [activity](qint64 sent, qint64) {
        if (sent > 0)
            activity();
    });
    connect(reply, &QNetworkReply::metaDataChanged, timer, [this, call, activity] {
        activity();
        call->takeStatus();
        // An announced body over the cap is refused before any of it is read.
        if (call->mode == Call::Mode::Buffer && call->reply) {
            bool known = false;
            const qint64 announced = call->reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && announced > bodyCap(*call))
                call->abort(TransportError::Kind::TooLarge, QStringLiteral("The announced answer is too large"));
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, timer, [call, activity](qint64 received, qint64 total) {
        activity();
        if (call->mode != Call::Mode::Download || !call->progress || !call->statusAccepted() || received <= 0)
            return;
        const bool compressed = call->reply && call->reply->hasRawHeader("Content-Encoding");
        call->progress(total > 0 && !compressed ? std::min(1.0, double(received) / double(total)) : 0.0);
    });
    connect(reply, &QNetworkReply::readyRead, timer, [this, call, activity] {
        activity();
        readBody(call);
    });
    connect(reply, &QNetworkReply::finished, this, [this, call, reply, timer, deadline] {
        timer->stop();
        if (deadline)
            deadline->stop();
        if (call->reply == reply)
            finishCall(call);
        reply->deleteLater();
    });
}

qint64 ApiClient::bodyCap(const Call &call) const
{
    const std::optional<qint64> own = call.request.maxBodyBytes;
    return own && *own >= 0 ? std::min(*own, m_options.maxBodyBytes) : m_options.maxBodyBytes;
}

void ApiClient::readBody(const std::shared_ptr<Call> &call)
{
    call->takeStatus();
    QNetworkReply *reply = call->reply;
    if (!reply || call->abortKind || call->ended)
        return;
    if (call->mode == Call::Mode::Stream && call->statusAccepted()) {
        call->carry += reply->readAll();
        qsizetype from = 0;
        for (qsizetype newline; (newline = call->carry.indexOf('\n', from)) >= 0; from = newline + 1) {
            QByteArray line = call->carry.mid(from, newline - from);
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.size() > m_options.maxLineBytes) {
                call->abort(TransportError::Kind::TooLarge, QStringLiteral("A streamed line is too long"));
                return;
            }
            if (call->stream)
                emit call->stream->lineReceived(line);
            if (call->cancelled || call->ended || call->abortKind)
                return; // the consumer cancelled (or deleted) the stream from its slot
        }
        call->carry.remove(0, from);
        if (call->carry.size() > m_options.maxLineBytes)
            call->abort(TransportError::Kind::TooLarge, QStringLiteral("A streamed line is too long"));
    } else if (call->mode == Call::Mode::Download && call->statusAccepted()) {
        if (!call->part && !call->openPart()) {
            call->abort(TransportError::Kind::Other, QStringLiteral("The partial file cannot be written"));
            return;
        }
        const QByteArray chunk = reply->readAll();
        if (call->part->write(chunk) != chunk.size())
            call->abort(TransportError::Kind::Other, QStringLiteral("The partial file cannot be written"));
        else if (call->expectedBytes && call->part->size() > *call->expectedBytes)
            call->abort(TransportError::Kind::BadBody, QStringLiteral("The download is larger than announced"));
    } else {
        // Never more than one byte past the cap is taken, however much is waiting.
        const qint64 cap = bodyCap(*call);
        const qint64 room = cap - call->body.size() + 1;
        const qint64 take = std::min(std::max<qint64>(room, 1), reply->bytesAvailable());
        if (take > 0) {
            // Read in place. The buffer doubles, but never past the cap and one byte, so that a refused answer
            // never holds more than that.
            const qint64 at = call->body.size();
            if (at + take > call->body.capacity())
                call->body.reserve(std::min(std::max(at + take, 2 * call->body.capacity()), cap + 1));
            call->body.resize(at + take);
            const qint64 got = reply->read(call->body.data() + at, take);
            call->body.resize(at + std::max<qint64>(got, 0));
        }
        if (call->body.size() > cap) {
            // Dropped before the abort, which ends the reply at once: the refusal carries none of the bytes.
            call->body = QByteArray();
            call->abort(TransportError::Kind::TooLarge, QStringLiteral("The answer is too large"));
        }
    }
}

void ApiClient::finishCall(const std::shared_ptr<Call> &call)
{
    QNetworkReply *reply = call->reply;
    if (!reply || call->ended)
        return;
    call->takeStatus();
    if (!call->abortKind && reply->bytesAvailable() > 0)
        readBody(call);
    if (call->ended)
        return;
    call->reply = nullptr;
    if (call->cancelled) {
        call->dropPartialFile();
        call->ended = true;
        call->release();
        return;
    }

    std::optional<HttpResponse> response;
    if (call->statusKnown) {
        HttpResponse answer;
        answer.status = call->status;
        for (const auto &pair : reply->rawHeaderPairs())
            answer.headers.append({pair.first, pair.second});
        answer.body = call->body;
        response = std::move(answer);
    }

    const QNetworkReply::NetworkError error = reply->error();
    if (call->abortKind) {
        fail(call, TransportError(*call->abortKind, call->abortDetail, response));
    } else if (call->statusKnown && (error == QNetworkReply::NoError || isStatusError(error))) {
        if (!call->statusAccepted()) {
            fail(call, TransportError(TransportError::Kind::Status,
                                      QStringLiteral("The service answered %1").arg(call->status), response));
        } else if (call->mode == Call::Mode::Download) {
            if (!call->part) // an empty file
                call->openPart();
            std::error_code failed;
            const bool flushed = call->part && call->part->flush();
            if (call->part)
                call->part->close();
            const qint64 size = call->part ? call->part->size() : 0;
            if (flushed && call->expectedBytes && size != *call->expectedBytes) {
                fail(call, TransportError(TransportError::Kind::BadBody,
                                          QStringLiteral("The download is %1 bytes where %2 were announced")
                                              .arg(size)
                                              .arg(*call->expectedBytes),
                                          response));
                return;
            }
            if (flushed) {
                std::filesystem::rename(call->part->fileName().toStdString(), call->target.toStdString(), failed);
            }
            if (!flushed || failed) {
                fail(call, TransportError(TransportError::Kind::Other,
                                          QStringLiteral("The downloaded file cannot be moved into place"), response));
            } else {
                call->part.reset();
                succeed(call, *response);
            }
        } else {
            succeed(call, *response);
        }
    } else {
        fail(call, TransportError(kindOf(error, call->connected), reply->errorString(), response));
    }
}

void ApiClient::succeed(const std::shared_ptr<Call> &call, const HttpResponse &response)
{
    call->ended = true;
    call->release();
    if (call->onSuccess)
        call->onSuccess(response);
}

void ApiClient::fail(const std::shared_ptr<Call> &call, const TransportError &failure)
{
    call->dropPartialFile();
    const bool refreshable = !call->raw && !call->repeat && failure.kind() == TransportError::Kind::Status
        && failure.status() == 401 && sendsTokenTo(call->url) && !call->url.path().startsWith(QLatin1String("/auth/"));
    if (refreshable) {
        call->first401 = failure;
        m_refreshes.push([this, call](SerialQueue::Done done) { refreshAndRepeat(call, std::move(done)); });
        return;
    }
    if (call->repeat && failure.status() == 401) {
        // The new token was refused as well: the session is over.
        endSession(call, *call->first401);
        return;
    }
    call->ended = true;
    call->release();
    if (call->onFailure)
        call->onFailure(failure);
}

void ApiClient::refreshAndRepeat(const std::shared_ptr<Call> &call, SerialQueue::Done done)
{
    if (call->cancelled) {
        call->ended = true;
        done();
        return;
    }
    // Ends the call with `failure` and frees the line for the next one.
    auto give = [call, done](const TransportError &failure) {
        call->ended = true;
        if (call->onFailure)
            call->onFailure(failure);
        done();
    };
    m_tokens.refreshToken().then(this, [this, call, done, give](QFuture<std::optional<QString>> read) {
        std::optional<QString> refreshToken;
        try {
            refreshToken = read.result();
        } catch (...) {
        }
        if (!refreshToken) {
            announceExpiry();
            give(*call->first401);
            return;
        }
        auto refresh = std::make_shared<Call>();
        refresh->raw = true;
        refresh->request = ApiRequest::withJson("POST", QStringLiteral("/auth/refresh"),
                                                Json{{"refreshToken", refreshToken->toStdString()}});
        refresh->url = urlFor(refresh->request.path);
        refresh->onFailure = [this, call, done, give](const TransportError &failure) {
            if (failure.status() == 401 || failure.status() == 403) {
                call->releaseRefresh = done;
                endSession(call, *call->first401);
            } else {
                give(*call->first401);
            }
        };
        refresh->onSuccess = [this, call, done, give](const HttpResponse &response) {
            const Json body = parseJson(response.body);
            const bool complete = body.is_object() && body.contains("accessToken") && body["accessToken"].is_string()
                && body.contains("refreshToken") && body["refreshToken"].is_string();
            if (!complete) {
                give(TransportError(TransportError::Kind::BadBody, QStringLiteral("The refresh answer holds no tokens")));
                return;
            }
            const QString access = QString::fromStdString(body["accessToken"].get<std::string>());
            const QString renewed = QString::fromStdString(body["refreshToken"].get<std::string>());
            m_tokens.save(access, renewed).then(this, [this, call, done, give](QFuture<void> saved) {
                try {
                    saved.waitForFinished();
                } catch (...) {
                    give(TransportError(TransportError::Kind::Other, QStringLiteral("The new tokens cannot be stored")));
                    return;
                }
                call->repeat = true;
                call->releaseRefresh = done;
                start(call);
            });
        };
        start(refresh);
    });
}

void ApiClient::endSession(const std::shared_ptr<Call> &call, const TransportError &failure)
{
    m_tokens.clear().then(this, [this, call, failure](QFuture<void> cleared) {
        try {
            cleared.waitForFinished();
        } catch (...) {
        }
        announceExpiry();
        call->ended = true;
        call->release();
        if (call->onFailure)
            call->onFailure(failure);
    });
}

void ApiClient::announceExpiry()
{
    QTimer::singleShot(0, this, [this] { emit sessionExpired(); });
}

// ---------------------------------------------------------------------------------------------------------------

ApiStream::ApiStream(ApiClient *client, std::shared_ptr<ApiClient::Call> call, QObject *parent)
    : QObject(parent), m_client(client), m_call(std::move(call))
{
}

ApiStream::~ApiStream()
{
    cancel();
}

void ApiStream::start()
{
    if (m_started || !m_client)
        return;
    m_started = true;
    m_client->start(m_call);
}

QByteArray ApiStream::unfinishedLine() const
{
    return m_call->carry;
}

void ApiStream::cancel()
{
    if (m_call->cancelled || m_call->ended)
        return;
    m_call->cancelled = true;
    if (m_call->reply)
        m_call->abort(TransportError::Kind::Cancelled, QStringLiteral("Cancelled"));
}

} // namespace vorela
