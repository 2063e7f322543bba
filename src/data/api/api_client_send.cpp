// Sending a call: the stored token read for it, the request as it goes out, and the time-outs that watch its
// answer.

#include "data/api/api_client.h"

#include "data/api/api_client_call.h"
#include "data/api/stream_reply.h"
#include "data/api/token_storage.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace vorela {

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

} // namespace vorela
