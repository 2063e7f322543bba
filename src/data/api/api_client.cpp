/*
 * Turns requests described by callers into calls on the network, and their outcomes into futures
 * or stream signals. The JSON calls build an ApiRequest and pass it to call(), which goes through
 * send() and decodes the answer on a worker. send(), stream() and download() each fill a shared
 * Call with an address, a mode and two outcome callbacks, then hand it to start(); a stream's Call
 * is handed over only by ApiStream::start(). Failures travel as TransportError and become
 * ApiException only in call(). Downloads in progress sit in m_downloads until one of their
 * callbacks removes them.
 */
#include "data/api/api_client.h"
#include "core/futures.h"
#include "core/json_parse.h"

#include "data/api/api_client_call.h"
#include "data/api/api_texts.h"
#include "deployment.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QPromise>
#include <QRandomGenerator>

#include <cmath>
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

QString scalarText(const Json &value)
{
    // A string is taken as it is, because dump() would put it in quotes. Other values become
    // compact JSON, so the number 404 gives "404".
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
        // Null items are skipped so that they leave no empty piece between separators. A list of
        // nulls joins to an empty text and ends in the general message below.
        for (const Json &item : *it) {
            if (!item.is_null())
                items << scalarText(item);
        }
        text = items.join(api_texts::messageSeparator());
    } else {
        text = scalarText(*it);
    }
    // The trimmed text only decides whether there is anything to show; a message with content is
    // returned with its outer spaces.
    return text.trimmed().isEmpty() ? api_texts::serverError() : text;
}

std::optional<QString> codeOf(const Json &body)
{
    const auto it = body.find("code");
    // A list or an object is no single code and counts as none, while a number is accepted: 42
    // gives "42".
    if (it == body.end() || it->is_null() || it->is_structured())
        return std::nullopt;
    return scalarText(*it);
}

std::optional<int> waitSecondsOf(const Json &body)
{
    const auto it = body.find("waitSeconds");
    if (it == body.end())
        return std::nullopt;
    // NaN stands for "no usable number", so a wrong type and an unreadable string both fall
    // through to the one check below.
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
    // The value is limited before the cast, since converting a double outside the range of int is
    // undefined. So 2.9 gives 2, " 30 " gives 30 and 1e12 gives 2147483647; -0.5 was already
    // turned away above.
    return int(std::min(std::trunc(seconds), double(std::numeric_limits<int>::max())));
}

QByteArray randomBoundary()
{
    // Each byte is overwritten by the loop, so the buffer needs no initial value. Twelve bytes
    // make 24 hex digits. The parts are not searched for the boundary: that it does not occur in
    // them rests on its randomness.
    QByteArray raw(12, Qt::Uninitialized);
    for (char &byte : raw)
        byte = char(QRandomGenerator::global()->bounded(256));
    return "vorela-" + raw.toHex();
}

// A quote would end the quoted value early, and a CR or LF would end the header line and let the
// rest pass as another header. Each becomes one underscore: a"b.jpg is sent as a_b.jpg.
QByteArray quotableHeaderWord(QByteArray text)
{
    for (char &c : text) {
        if (c == '"' || c == '\r' || c == '\n')
            c = '_';
    }
    return text;
}

} // namespace

Json parseJson(const QByteArray &bytes)
{
    // The result can be a discarded value, so callers test is_discarded() or is_object() before
    // they read from it.
    JsonLimits limits;
    limits.repairServiceText = true;
    return parseBoundedJson(bytes, limits);
}

// ---------------------------------------------------------------------------------------------------------------

ApiRequest ApiRequest::withJson(QByteArray method, QString path, const Json &body)
{
    ApiRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    // With the replace handler, invalid UTF-8 in a string is sent as the replacement character;
    // the default handler would throw here.
    request.body = QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    request.contentType = kJsonType;
    return request;
}

ApiRequest ApiRequest::withForm(QByteArray method, QString path, const QList<MultipartPart> &parts)
{
    const QByteArray boundary = randomBoundary();
    QByteArray body;
    for (const MultipartPart &part : parts) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + quotableHeaderWord(part.name) + '"';
        if (!part.fileName.isEmpty())
            body += "; filename=\"" + quotableHeaderWord(part.fileName.toUtf8()) + '"';
        body += "\r\n";
        if (!part.contentType.isEmpty())
            body += "Content-Type: " + quotableHeaderWord(part.contentType) + "\r\n";
        // The first CRLF makes the blank line that ends the part's headers. The last one belongs
        // to the next boundary and not to the data, so binary data arrives unchanged.
        body += "\r\n" + part.data + "\r\n";
    }
    // The two hyphens after the boundary mark the end of the form. With no parts, this line is the
    // whole body.
    body += "--" + boundary + "--\r\n";
    ApiRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = body;
    request.contentType = "multipart/form-data; boundary=" + boundary;
    return request;
}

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
        // Strict parsing makes a malformed address invalid instead of mending it, so it fails the
        // check below and the built-in base stays.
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
    // port() is -1 when the moved base names none, and setPort(-1) then removes the old port
    // instead of keeping it.
    address.setPort(effective.port());
    return address;
}

ApiClient::ApiClient(TokenStorage &tokens, Options options, QObject *parent)
    : QObject(parent), m_tokens(tokens), m_options(std::move(options))
{
    // A finished reply is not deleted by the network manager, so it can still be read afterwards;
    // whoever holds the reply has to delete it.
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
        // The path is appended as text, so a relative one must begin with "/" and carry any
        // escaping it needs.
        address = m_options.baseUrl.toString(QUrl::StripTrailingSlash | QUrl::FullyEncoded) + path;
    }
    if (!query.isEmpty()) {
        QByteArray encoded;
        for (const auto &[key, value] : query) {
            if (!encoded.isEmpty())
                encoded += '&';
            // Key and value are escaped separately, so a "&" or "=" inside them cannot be taken
            // for a separator: "a&b" becomes "a%26b". The result is plain ASCII, which makes the
            // Latin-1 conversion below lossless.
            encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        // The path may bring a query of its own: "/items?page=2" with sort = "a b" ends as
        // "/items?page=2&sort=a%20b".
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
    // Matching the base is not enough over plain http: the host must also be loopback. Testing the
    // base's host is sufficient, as the address was found to have the same one.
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
        // A body that is not an object, such as an HTML page or a list, has no fields to read and
        // falls through to the general text, which still carries the status.
        if (body.is_object())
            return ApiException(messageOf(body), response->status, codeOf(body), waitSecondsOf(body));
    }
    if (failure.kind() == TransportError::Kind::NoConnection || failure.kind() == TransportError::Kind::ConnectTimeout)
        return ApiException(api_texts::noConnection());
    return ApiException(api_texts::communicationError(), failure.status());
}

Json ApiClient::decodeBody(const HttpResponse &response)
{
    // An empty or blank body is a valid answer and gives null. It is caught before parsing, so
    // that it is not mistaken for damaged JSON.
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
    // Added here and not in send(), so a raw call carries only the headers its caller set.
    request.headers.append({"Accept", kJsonType});
    // One continuation that takes the future, not then() + onFailed(): Qt 6.4's onFailed() reads a result that a
    // cancelled chain does not have (a call still open when the client is destroyed) and crashes.
    // The body (up to the size cap, every byte of it maybe to repair) is read on a worker; this thread only takes
    // the finished value, and completes the call's future with it, so the caller's continuation still runs here.
    auto promise = std::make_shared<QPromise<Json>>();
    // The lambdas below share the promise. If they are dropped without running, its last reference
    // goes and QPromise cancels the future, so a caller does not wait on one that never ends.
    promise->start();
    QFuture<Json> answered = promise->future();
    send(std::move(request)).then(this, [this, promise](QFuture<HttpResponse> answer) {
        whenFinished(this,
                     runOnWorker([answer]() mutable -> Json {
                         // result() rethrows the failure stored by send(), and decodeBody() throws
                         // its own, so both leave as ApiException. Both helpers are static and
                         // only the future is captured, so the worker touches no member of the
                         // client.
                         try {
                             return decodeBody(answer.result()); // a shallow copy: the body's bytes are shared
                         } catch (const TransportError &failure) {
                             throw toApiException(failure);
                         }
                     }),
                     [promise](QFuture<Json> decoded) { settleWith(*promise, decoded); });
    });
    return answered;
}

QFuture<HttpResponse> ApiClient::send(ApiRequest request)
{
    auto promise = std::make_shared<QPromise<HttpResponse>>();
    promise->start();
    auto call = std::make_shared<Call>();
    // The address must be built before the request is moved on the next line, which may leave path
    // and query empty.
    call->url = urlFor(request.path, request.query);
    call->request = std::move(request);
    call->onSuccess = [promise](const HttpResponse &response) {
        promise->addResult(response); // the body is shared, not copied
        promise->finish();
    };
    // The exception stored here is thrown again by result(), which is how call() comes to catch a
    // TransportError.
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
    // The stream owns the Call while the Call only watches the stream, so the two do not keep each
    // other alive.
    call->stream = stream;
    // The stream can be deleted while its call is still running, so the callbacks hold a guarded
    // pointer. The cancelled flag keeps an outcome that arrives after cancel() silent.
    call->onSuccess = [stream = QPointer<ApiStream>(stream)](const HttpResponse &) {
        if (stream && !stream->m_call->cancelled)
            emit stream->finished();
    };
    call->onFailure = [stream = QPointer<ApiStream>(stream)](const TransportError &failure) {
        if (stream && !stream->m_call->cancelled) {
            // Stored before the signal, because a slot connected to failed() reads it through
            // error().
            stream->m_error = failure;
            emit stream->failed();
        }
    };
    return stream;
}

QFuture<QString> ApiClient::download(const QString &pathOrUrl, const QString &targetPath,
                                     std::function<void(double)> onProgress, std::optional<qint64> expectedBytes)
{
    // The absolute path is the key, so a relative and an absolute spelling of one file meet in the
    // same entry and do not write one ".part" file twice.
    const QString target = QFileInfo(targetPath).absoluteFilePath();
    // The later caller shares the running transfer as it was started: its own onProgress and
    // expectedBytes are not used.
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
    // The entry goes before the future finishes, so a continuation that downloads to the same
    // target again starts a new transfer instead of getting this finished future. The failure
    // callback keeps the same order for retries.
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
    // Entered before start(): if the call ended inside start(), its callback would find nothing to
    // remove and a finished future would stay in the table.
    m_downloads.insert(target, answer);
    start(call);
    return answer;
}

// ---------------------------------------------------------------------------------------------------------------

ApiStream::ApiStream(ApiClient *client, std::shared_ptr<ApiClient::Call> call, QObject *parent)
    : QObject(parent), m_client(client), m_call(std::move(call))
{
}

ApiStream::~ApiStream()
{
    // Without this the transfer would run on with no one left to read it.
    cancel();
}

void ApiStream::start()
{
    // A Call is handed over once, so a second start() does nothing.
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
    // The flag is set first because aborting a reply can deliver its end before abort() returns,
    // and the callbacks must already see the call as cancelled. With no reply, before start() or
    // during a token refresh, the flag alone stops the call.
    m_call->cancelled = true;
    if (m_call->reply)
        m_call->abort(TransportError::Kind::Cancelled, QStringLiteral("Cancelled"));
}

} // namespace vorela

#include "moc_api_client.cpp"
