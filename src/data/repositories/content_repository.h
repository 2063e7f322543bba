#pragma once

#include "core/json.h"
#include "data/models/catalog_item.h"
#include "data/models/chat_message.h"
#include "data/models/media_item.h"
#include "data/models/remote_config.h"
#include "data/repositories/chat_events.h"

#include <QFuture>
#include <QUrl>
#include <QList>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <optional>

namespace vorela {

class ApiClient;
class ApiStream;
class LocalStore;

// One streamed answer of the assistant (a chat reply or the progress report), and the one reader of its "data:"
// lines. Connect the signals, then start(); nothing is sent before. Exactly one of finished() and failed() ends it,
// unless cancel() came first.
//
// Every line counts: a bad event (malformed UTF-8, a "data:" line that is not a JSON object, a member of the wrong
// kind, a task that does not read) fails the stream, and so does a body that ends inside a line (it was cut, even
// when the connection closed in order). Each failure is named on the console once.
class AssistantStream : public QObject
{
    Q_OBJECT
public:
    ~AssistantStream() override;

    void start();
    // Stops reading at once; no signal follows.
    void cancel();

    // Why it failed: an ApiException (an error answer before the reply started, or an `error` event), the
    // transport's TransportError (a time-out or a cut connection while reading, a body that ends inside a line),
    // or a FormatError (a bad event, an error answer whose body is not a JSON object).
    std::exception_ptr error() const { return m_error; }
    // The text to show for error(): the ApiException's message, otherwise "خطا در ارتباط با سرور".
    QString errorMessage() const;

signals:
    void textReceived(const QString &delta);
    void taskChanged(const QString &action, const vorela::Task &task);
    void finished();
    void failed();

private:
    friend class ContentRepository;
    AssistantStream(ApiClient &api, const QString &path, const Json &body, QObject *parent);
    void onLine(const QByteArray &line);
    void onInnerFinished();
    void onInnerFailed();
    void fail(std::exception_ptr error);

    QString m_path;
    QPointer<ApiStream> m_inner;
    std::exception_ptr m_error;
    bool m_ended = false;
};

// What the service offers besides the user's planner data: the task-suggestion catalog and the remote settings
// (both cached in `meta`), the four media lists and their files, the assistant's history and its streamed answers.
//
// The cached values are read before they are stored: an answer that does not read is not stored and the cache
// stays as it was; a stored value that no longer reads is deleted (the catalog with its `catalog_etag`) and the
// default answered. Answers that arrive after the store was cleared write nothing and fail with StaleAnswer.
class ContentRepository : public QObject
{
    Q_OBJECT
public:
    // Media files go under `mediaRoot` (the Documents folder; by default the store's folder, which is that).
    ContentRepository(ApiClient &api, LocalStore &store, QString mediaRoot = {}, QObject *parent = nullptr);

    // GET /catalog?spaces=daily,study, conditional on the stored tag (sent only while a catalog is stored).
    // A 304 answers the cached list. Fails with the transport's own TransportError, or a FormatError for a list
    // that does not read.
    QFuture<QList<CatalogItem>> fetchCatalog();
    QList<CatalogItem> cachedCatalog();

    // GET /app-config; failures are ApiExceptions (or a FormatError for an answer that does not read).
    QFuture<RemoteConfig> fetchConfig();
    RemoteConfig cachedConfig();

    QFuture<QList<MediaItem>> backgrounds();
    QFuture<QList<MediaItem>> sounds();
    QFuture<QList<MediaItem>> azans();
    QFuture<QList<MediaItem>> musics();

    // The item's file under `mediaRoot`/`folder` (a plain folder name such as "sounds" or "music"), downloaded
    // through a partial file when it is not there yet. A present file is answered at once (onProgress is never
    // called); a download already running to the same file is shared. Fails with the transport's or the file
    // system's error.
    QFuture<QString> downloadMedia(const MediaItem &item, const QString &folder,
                                   std::function<void(double)> onProgress = {});
    QFuture<QString> downloadSound(const MediaItem &item, std::function<void(double)> onProgress = {});
    // The bytes at a picture's address (as a download takes it), kept in memory: at most `maxBytes`, else a
    // TransportError of kind TooLarge, as soon as the answer announces or passes that size.
    QFuture<QByteArray> fetchPicture(const QString &url, qint64 maxBytes);
    // Where an item's address may be played from (a preview streams it): the same addresses a download takes,
    // an absolute path resolved against the API base; an empty address for any other.
    QUrl streamUrl(const MediaItem &item) const;
    // The file name of an item: its id reduced to [A-Za-z0-9_-] (with a short hash of the original id when
    // anything had to go, so two ids never share a file), then "." and the extension of the address's file name
    // when that is 1 to 8 letters and digits.
    static QString mediaFileName(const MediaItem &item);

    QFuture<QList<ChatMessage>> chatHistory();
    QFuture<void> clearChat();
    // POST /ai/chat {message, space} and POST /ai/report with the payload, as streams. The caller owns the stream
    // (or gives it a parent). The report's consumers listen to textReceived() only.
    AssistantStream *chat(const QString &message, Space space, QObject *parent = nullptr);
    AssistantStream *progressReport(const Json &payload, QObject *parent = nullptr);

private:
    template<typename Record> QFuture<QList<Record>> fetchList(const QString &path);

    ApiClient &m_api;
    LocalStore &m_store;
    QString m_mediaRoot;
};

} // namespace vorela
