/*
 * Fetches catalog, configuration, media and chat data, and caches the first two in the local
 * store. A fetched answer is read into records before it is stored, and the store's generation is
 * compared in between, so neither a malformed answer nor one from before a clear replaces the
 * cache. Cached values that no longer read are dropped and count as absent. Media files are
 * downloaded to names derived from their ids. Streamed assistant replies run through
 * AssistantStream, which turns lines into signals and ends once, by finishing, failing or being
 * cancelled.
 */
#include "data/repositories/content_repository.h"
#include "core/futures.h"
#include "core/json_parse.h"

#include <algorithm>

#include "data/api/api_client.h"
#include "data/api/api_texts.h"
#include "data/local/local_store.h"
#include "data/models/json_fields.h"
#include "data/repositories/repository_texts.h"
#include "data/repositories/stale_answer.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace vorela {

namespace {

const QString kCatalogKey = QString::fromLatin1(storekeys::catalog);
const QString kEtagKey = QString::fromLatin1(storekeys::catalogEtag);
const QString kConfigKey = QString::fromLatin1(storekeys::remoteConfig);

// One item that does not read throws and refuses the whole list, so callers get a full list or
// none. `what` serves the error text alone.
template<typename Record>
QList<Record> readList(const Json &answer, const char *what)
{
    if (!answer.is_array())
        throw FormatError(QStringLiteral("The %1 answer is not a list").arg(QLatin1String(what)));
    QList<Record> list;
    list.reserve(qsizetype(answer.size()));
    for (const Json &item : answer)
        list << Record::fromJson(item);
    return list;
}

// Deletes cached keys that no longer read; a failure to delete is only reported.
void dropKeys(LocalStore &store, std::initializer_list<QString> keys, const QString &why)
{
    // The first key names the group in the message, so the list must hold at least one.
    qWarning().noquote() << "The cached" << *keys.begin() << "no longer reads and is dropped:" << why;
    for (const QString &key : keys) {
        // Each key has its own try, so a failure on one does not keep the next from being deleted.
        try {
            store.set(key, nullptr);
        } catch (const std::exception &e) {
            qWarning().noquote() << "Cannot delete" << key << ":" << e.what();
        }
    }
}

bool isPlainName(const QString &text)
{
    // Dots and slashes are not accepted, and at least one character is needed.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return plain.match(text).hasMatch();
}

// A media folder below the media root: one or more plain names joined by '/' ("sounds", "sounds/azan").
bool isPlainFolder(const QString &text)
{
    // "sounds/azan" splits into two plain names and passes. An empty text, "/sounds" and
    // "sounds//azan" each leave an empty part and fail, and so does "..", which would lead out of
    // the media root.
    const QStringList parts = text.split(QLatin1Char('/'));
    return std::all_of(parts.cbegin(), parts.cend(), [](const QString &part) { return isPlainName(part); });
}

// An address the client may fetch: an absolute http(s) address with a host, or a path under the API base.
bool isFetchable(const QString &url)
{
    // "//host/a" begins like a path but names another host, so two slashes are refused.
    if (url.startsWith(QLatin1Char('/')))
        return !url.startsWith(QLatin1String("//"));
    // A relative text such as "a/b.mp3" has no scheme and falls out at the scheme test.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !parsed.host().isEmpty();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

AssistantStream::AssistantStream(ApiClient &api, const QString &path, const Json &body, QObject *parent)
    : QObject(parent), m_path(path)
{
    // Sets up the request without starting it: the signals are connected here and start() is
    // called by the owner, who can connect its own slots first. The inner stream is a child of
    // this object.
    ApiRequest request = ApiRequest::withJson("POST", path, body);
    request.headers.append(std::pair<QByteArray, QByteArray>("Accept", "text/event-stream"));
    m_inner = api.stream(std::move(request), this);
    connect(m_inner, &ApiStream::lineReceived, this, &AssistantStream::onLine);
    connect(m_inner, &ApiStream::finished, this, &AssistantStream::onInnerFinished);
    connect(m_inner, &ApiStream::failed, this, &AssistantStream::onInnerFailed);
}

AssistantStream::~AssistantStream()
{
    // Ends the request with the object, so a dropped stream does not keep its connection.
    cancel();
}

void AssistantStream::start()
{
    // Does nothing after a cancel or a failure; an ended stream cannot be started again.
    if (m_inner && !m_ended)
        m_inner->start();
}

void AssistantStream::cancel()
{
    // Set before the inner stream is cancelled, so that anything it signals while stopping is
    // ignored by the handlers. A cancelled stream therefore reports neither finished nor failed.
    m_ended = true;
    if (m_inner)
        m_inner->cancel();
}

QString AssistantStream::errorMessage() const
{
    if (!m_error)
        return {};
    // Rethrowing is the way to learn the type behind an exception_ptr. An ApiException shows its
    // own message; the other kinds show the general communication text.
    try {
        std::rethrow_exception(m_error);
    } catch (const ApiException &e) {
        return e.message();
    } catch (...) {
        return api_texts::communicationError();
    }
}

// Acts on one line in the order text, task change, error. Each emit may run a slot that cancels or
// deletes this object, so the state is tested again before going on.
void AssistantStream::onLine(const QByteArray &line)
{
    if (m_ended)
        return;
    EventLine event;
    try {
        event = readEventLine(line);
    } catch (...) {
        // An unreadable line ends the stream; later lines are not tried.
        fail(std::current_exception());
        return;
    }
    // Becomes null if a slot deletes this object. It must be tested before m_ended, which is a
    // member and gone by then.
    QPointer<AssistantStream> alive(this);
    if (event.text) {
        emit textReceived(event.text->delta);
        if (!alive || m_ended)
            return; // cancelled (or deleted) from a slot
    }
    // Comes after the text was emitted, so the reader keeps that piece of the reply even though
    // the stream fails here.
    if (event.badChange) {
        fail(event.badChange);
        return;
    }
    if (event.change) {
        emit taskChanged(event.change->action, event.change->task);
        if (!alive || m_ended)
            return;
    }
    if (event.error)
        fail(std::make_exception_ptr(ApiException(*event.error)));
}

void AssistantStream::onInnerFinished()
{
    if (m_ended)
        return;
    if (m_inner && !m_inner->unfinishedLine().isEmpty()) {
        // The last event never got its line end: the answer was cut, whatever the connection said.
        fail(std::make_exception_ptr(
            TransportError(TransportError::Kind::Other, QStringLiteral("The answer ended inside a line"))));
        return;
    }
    // Marked as ended before the signal, so a slot that cancels or deletes the stream meets a
    // closed state.
    m_ended = true;
    emit finished();
}

// Sorts the connection's failure into three cases: an error status with an answer, whose body
// gives the message; a success answer that broke off; and the rest, which the client translates.
void AssistantStream::onInnerFailed()
{
    if (m_ended || !m_inner || !m_inner->error())
        return;
    const TransportError &failure = *m_inner->error();
    const std::optional<HttpResponse> &response = failure.response();
    if (failure.kind() == TransportError::Kind::Status && response) {
        // An error answer before the reply started: its body must be a JSON object.
        JsonLimits limits;
        limits.repairServiceText = true;
        const Json body = parseBoundedJson(response->body, limits);
        if (body.is_discarded() || !body.is_object()) {
            fail(std::make_exception_ptr(FormatError(QStringLiteral("The error answer is not a JSON object"))));
            return;
        }
        // Text is taken as it is and other values as their JSON, so a code of 42 becomes "42".
        auto scalar = [](const Json &value) {
            return value.is_string() ? jsonText(value)
                                     : QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
        };
        const auto message = body.find("message");
        const auto code = body.find("code");
        // A missing or null message falls back to the general stream text, and a missing or null
        // code stays none. The HTTP status is passed on in each case.
        fail(std::make_exception_ptr(ApiException(
            message == body.end() || message->is_null() ? repository_texts::streamError() : scalar(*message),
            response->status,
            code == body.end() || code->is_null() ? std::nullopt : std::optional<QString>(scalar(*code)))));
    } else if (response && response->isSuccess()) {
        // The transport error is kept as it is, so errorMessage() gives the general communication
        // text for it.
        fail(std::make_exception_ptr(failure)); // broke off while reading
    } else {
        fail(std::make_exception_ptr(ApiClient::toApiException(failure)));
    }
}

// The one way a stream fails. The first failure counts: later calls return at the check, so
// failed() is emitted at most once.
void AssistantStream::fail(std::exception_ptr error)
{
    if (m_ended)
        return;
    m_ended = true;
    m_error = std::move(error);
    try {
        // Thrown and caught just for the log line, which takes its text from whichever type fits
        // first.
        std::rethrow_exception(m_error);
    } catch (const Error &e) {
        qWarning().noquote() << "The streamed answer of" << m_path << "failed:" << e.message();
    } catch (const std::exception &e) {
        qWarning().noquote() << "The streamed answer of" << m_path << "failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "The streamed answer of" << m_path << "failed";
    }
    // Whatever failed may have been a single line, with the connection still open, so it is
    // stopped here.
    if (m_inner)
        m_inner->cancel();
    // Last on purpose: a slot may delete this object, and no member is touched afterwards.
    emit failed();
}

// ---------------------------------------------------------------------------------------------------------------

ContentRepository::ContentRepository(ApiClient &api, LocalStore &store, QString mediaRoot, QObject *parent)
    : QObject(parent), m_api(api), m_store(store), m_mediaRoot(mediaRoot.isEmpty() ? store.folder() : mediaRoot)
{
}

// Asks for the catalog with the stored tag, if there is one. A 304 answers from the cache; another
// accepted answer is read, stored with its new tag and returned. Request, decoding and storing
// failures all end in the returned future.
QFuture<QList<CatalogItem>> ContentRepository::fetchCatalog()
{
    ApiRequest request;
    request.path = QStringLiteral("/catalog");
    request.query = {{QStringLiteral("spaces"), spaceName(Space::daily) + QLatin1Char(',') + spaceName(Space::study)}};
    // Without this a 304 would count as a failed request, though here it means the stored list
    // still holds.
    request.acceptedStatuses = {304};
    request.headers.append(std::pair<QByteArray, QByteArray>("Accept", "application/json"));
    // The tag is worth sending only while the list it stands for is there to be reused.
    cachedCatalog(); // drops a stored list that no longer reads, and its tag with it
    const bool listStored = m_store.get(kCatalogKey).is_array();
    const Json tag = m_store.get(kEtagKey);
    // An empty tag is treated like none and not sent.
    if (listStored && tag.is_string() && !tag.get<std::string>().empty())
        request.headers.append({"If-None-Match", QByteArray::fromStdString(tag.get<std::string>())});

    // Taken before sending; if the store is cleared during the wait, the answer is refused below
    // and not written into it.
    const quint64 generation = m_store.generation();
    // The list is read on a worker, and only stored and turned into items here.
    using Answer = std::pair<HttpResponse, Json>;
    // A QPromise cannot be copied, so the nested continuations share it through a pointer.
    auto promise = std::make_shared<QPromise<QList<CatalogItem>>>();
    promise->start();
    QFuture<QList<CatalogItem>> listed = promise->future();
    m_api.send(std::move(request)).then(this, [this, generation, promise](QFuture<HttpResponse> answer) {
        const QFuture<Answer> decoded = runOnWorker([answer]() mutable {
            // A failed request throws here, inside the worker's task, and so arrives in `decoded`
            // together with decoding failures.
            HttpResponse response = answer.result();
            // A 304 brings no list to decode, so a null takes its place and the status alone is
            // looked at later.
            Json body = response.status == 304 ? Json() : ApiClient::decodeBody(response);
            return Answer(std::move(response), std::move(body));
        });
        whenFinished(this, decoded, [this, generation, promise](QFuture<Answer> done) {
            try {
                if (const std::exception_ptr failure = failureOf(done))
                    std::rethrow_exception(failure);
                const auto [response, body] = done.takeResult();
                if (response.status == 304) {
                    promise->addResult(cachedCatalog());
                } else {
                    // An empty body counts as an empty catalog. Reading comes before storing, so a
                    // list that does not read leaves the old list and its tag in place.
                    const QList<CatalogItem> items =
                        body.is_null() ? QList<CatalogItem>() : readList<CatalogItem>(body, "catalog");
                    requireGeneration(m_store, generation);
                    m_store.set(kCatalogKey, body);
                    const QByteArray etag = response.header("etag");
                    // An answer without a tag writes null over the old one; otherwise the new list
                    // would be paired with the tag of the previous list, and a later 304 would
                    // confirm the wrong content.
                    m_store.set(kEtagKey, response.hasHeader("etag") ? Json(etag.toStdString()) : Json());
                    promise->addResult(items);
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            // Reached after a result and after an exception alike; without it the caller's future
            // would stay unfinished.
            promise->finish();
        });
    });
    return listed;
}

QList<CatalogItem> ContentRepository::cachedCatalog()
{
    const Json stored = m_store.get(kCatalogKey);
    if (stored.is_null())
        return {};
    // A FormatError alone marks the copy as bad. Other exceptions pass to the caller and leave the
    // cache untouched.
    try {
        return readList<CatalogItem>(stored, "catalog");
    } catch (const FormatError &e) {
        // Without the tag too: otherwise every later fetch is a 304 that keeps the empty list.
        dropKeys(m_store, {kCatalogKey, kEtagKey}, e.message());
        return {};
    }
}

QFuture<RemoteConfig> ContentRepository::fetchConfig()
{
    const quint64 generation = m_store.generation();
    return m_api.get(QStringLiteral("/app-config")).then(this, [this, generation](const Json &map) {
        // Read first, then checked, then stored, so an answer that fails either step leaves the
        // cached configuration alone.
        RemoteConfig config = RemoteConfig::fromJson(map);
        requireGeneration(m_store, generation);
        m_store.set(kConfigKey, map);
        return config;
    });
}

RemoteConfig ContentRepository::cachedConfig()
{
    const Json stored = m_store.get(kConfigKey);
    // With nothing stored, or a copy that does not read, the caller gets a default-built
    // configuration and needs no case of its own.
    if (stored.is_null())
        return RemoteConfig();
    try {
        return RemoteConfig::fromJson(stored);
    } catch (const FormatError &e) {
        dropKeys(m_store, {kConfigKey}, e.message());
        return RemoteConfig();
    }
}

template<typename Record>
QFuture<QList<Record>> ContentRepository::fetchList(const QString &path)
{
    return m_api.get(path).then(this, [path](const Json &answer) {
        // The path doubles as the list's name in the error text. The temporary bytes live until
        // the call returns, which is long enough for the pointer.
        return readList<Record>(answer, path.toUtf8().constData());
    });
}

QFuture<QList<MediaItem>> ContentRepository::backgrounds()
{
    return fetchList<MediaItem>(QStringLiteral("/media/backgrounds"));
}

QFuture<QList<MediaItem>> ContentRepository::sounds()
{
    return fetchList<MediaItem>(QStringLiteral("/media/sounds"));
}

QFuture<QList<MediaItem>> ContentRepository::azans()
{
    return fetchList<MediaItem>(QStringLiteral("/media/azans"));
}

QFuture<QList<MediaItem>> ContentRepository::musics()
{
    return fetchList<MediaItem>(QStringLiteral("/media/musics"));
}

// Builds a file name from the item's id and the ending of its address. The same id and ending give
// the same name again, which is how downloadMedia finds a file it already has.
QString ContentRepository::mediaFileName(const MediaItem &item)
{
    QString name;
    for (const QChar c : item.id) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-'))
            name += c;
    }
    // Once characters were dropped, two ids could meet in one name: "a/b" and "ab" both leave
    // "ab". The changed one gets a dash and 8 hex digits of the hash of its full id, while "ab"
    // stays bare. An id with no usable character is named by the digits alone.
    if (name != item.id || name.isEmpty()) {
        const QByteArray hash = QCryptographicHash::hash(item.id.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
        name += (name.isEmpty() ? QString() : QStringLiteral("-")) + QString::fromLatin1(hash);
    }

    static const QRegularExpression extension(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    // fileName() looks at the path and not the query, so "/m/a.mp3?v=2" gives "a.mp3" and the
    // ending "mp3". An ending that is empty, longer than 8 characters or not plain is left off.
    const QString fileName = QUrl(item.url).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString ext = fileName.mid(dot + 1);
        if (extension.match(ext).hasMatch())
            name += QLatin1Char('.') + ext;
    }
    return name;
}

// Answers the local path of the media file, from disk when a fitting copy is there and by download
// otherwise. A refused folder or address fails through the future, before the disk or the network
// is used.
QFuture<QString> ContentRepository::downloadMedia(const MediaItem &item, const QString &folder,
                                                  std::function<void(double)> onProgress)
{
    if (!isPlainFolder(folder)) {
        return QtFuture::makeExceptionalFuture<QString>(
            std::make_exception_ptr(Error(QStringLiteral("A media folder must be a plain name"))));
    }
    if (!isFetchable(item.url)) {
        return QtFuture::makeExceptionalFuture<QString>(
            std::make_exception_ptr(Error(QStringLiteral("The media address cannot be fetched"))));
    }
    const QString target = QDir(m_mediaRoot).absoluteFilePath(folder + QLatin1Char('/') + mediaFileName(item));
    // Only a finished download is ever moved to that name; one of another size than the list now announces (kept
    // before sizes were checked) is fetched again.
    const QFileInfo kept(target);
    // With no announced size, an existing file is enough. With one, the sizes must match: a kept
    // file of 1000 bytes is fetched again when the list says 1200.
    if (kept.isFile() && (!item.sizeBytes || kept.size() == *item.sizeBytes))
        return QtFuture::makeReadyFuture(target);
    return m_api.download(item.url, target, std::move(onProgress), item.sizeBytes);
}

QFuture<QByteArray> ContentRepository::fetchPicture(const QString &url, qint64 maxBytes)
{
    if (!isFetchable(url)) {
        return QtFuture::makeExceptionalFuture<QByteArray>(
            std::make_exception_ptr(Error(QStringLiteral("The picture address cannot be fetched"))));
    }
    ApiRequest request;
    request.path = url;
    // The limit goes with the request, so the client applies it to the body and the caller need
    // not measure the result.
    request.maxBodyBytes = maxBytes;
    // The continuation has no context object and captures nothing, so it does not depend on this
    // repository still being there.
    return m_api.send(std::move(request)).then([](const HttpResponse &response) { return response.body; });
}

QUrl ContentRepository::streamUrl(const MediaItem &item) const
{
    // An address that may not be fetched gives an empty QUrl, which callers can test for.
    if (!isFetchable(item.url))
        return {};
    return m_api.urlFor(item.url);
}

QFuture<QString> ContentRepository::downloadSound(const MediaItem &item, std::function<void(double)> onProgress)
{
    return downloadMedia(item, QStringLiteral("sounds"), std::move(onProgress));
}

QFuture<QList<ChatMessage>> ContentRepository::chatHistory()
{
    return fetchList<ChatMessage>(QStringLiteral("/ai/history"));
}

QFuture<void> ContentRepository::clearChat()
{
    return m_api.del(QStringLiteral("/ai/history")).then(this, [](const Json &) {});
}

AssistantStream *ContentRepository::chat(const QString &message, Space space, QObject *parent)
{
    // The stream comes back unstarted, so the caller connects its slots and then calls start().
    // `parent` owns it; with a null parent the caller must delete it.
    return new AssistantStream(m_api, QStringLiteral("/ai/chat"),
                               Json{{"message", message.toStdString()}, {"space", spaceName(space).toStdString()}},
                               parent);
}

AssistantStream *ContentRepository::progressReport(const Json &payload, QObject *parent)
{
    // The payload is sent as given, and the stream has the same ownership and start rules as
    // chat().
    return new AssistantStream(m_api, QStringLiteral("/ai/report"), payload, parent);
}

} // namespace vorela

#include "moc_content_repository.cpp"
