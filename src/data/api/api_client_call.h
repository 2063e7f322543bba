#pragma once

// One call through the client, as the client's files share it: the request, the attempt on the wire and how the
// call ends.

#include "data/api/api_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace vorela {

// An answer's body as JSON within the parser's limits, the service's texts repaired; discarded when it is not JSON.
Json parseJson(const QByteArray &bytes);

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

} // namespace vorela
