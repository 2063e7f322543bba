// Reading an answer within its limits (a stream's lines, a download's file, a buffered body under its cap), and
// ending the call with it: success, failure, or a token refresh first.

#include "data/api/api_client.h"

#include "data/api/api_client_call.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <filesystem>

namespace vorela {

namespace {

// QNetworkReply reports an answer outside 200..299 as one of these; the answer itself arrived whole.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // The test relies on the numeric order of Qt's enum, where the 4xx errors and the 5xx errors
    // each form one run. Status 400 is reported as ProtocolInvalidOperationError, which lies
    // outside both runs and so is named separately.
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError)
        || error == QNetworkReply::ProtocolInvalidOperationError;
}

// Used by finishCall for failures that are neither a status nor an abort recorded on the call.
// `connected` matters only for TimeoutError, where it tells a silent peer from one that was never
// reached.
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

} // namespace

// A request can lower the configured limit but not raise it. With 100 configured, 40 gives 40, 500
// gives 100, and a negative value counts as unset; 0 is kept and refuses any body byte.
qint64 ApiClient::bodyCap(const Call &call) const
{
    const std::optional<qint64> own = call.request.maxBodyBytes;
    return own && *own >= 0 ? std::min(*own, m_options.maxBodyBytes) : m_options.maxBodyBytes;
}

// Runs on each readyRead and once more from finishCall for leftover bytes. It can abort the call
// or let a slot cancel it, so a caller must check the call's state again afterwards.
void ApiClient::readBody(const std::shared_ptr<Call> &call)
{
    call->takeStatus();
    QNetworkReply *reply = call->reply;
    if (!reply || call->abortKind || call->ended)
        return;
    // A stream or download whose status is not accepted falls through to the buffered branch, so
    // its error body ends up in the response and not in lines or in the file.
    if (call->mode == Call::Mode::Stream && call->statusAccepted()) {
        call->carry += reply->readAll();
        qsizetype from = 0;
        // With "ab\r\ncd" in `carry`, the newline is found at 3, "ab" is emitted and `from`
        // becomes 4; "cd" stays for the next read.
        for (qsizetype newline; (newline = call->carry.indexOf('\n', from)) >= 0; from = newline + 1) {
            QByteArray line = call->carry.mid(from, newline - from);
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.size() > m_options.maxLineBytes) {
                call->abort(TransportError::Kind::TooLarge, QStringLiteral("A streamed line is too long"));
                return;
            }
            // Tested for each line, because the slot run for the previous one may have deleted the
            // stream.
            if (call->stream)
                emit call->stream->lineReceived(line);
            if (call->cancelled || call->ended || call->abortKind)
                return; // the consumer cancelled (or deleted) the stream from its slot
        }
        // Done once after the loop, so the tail is not moved for every line. Without a newline
        // `from` is still 0 and nothing is removed.
        call->carry.remove(0, from);
        // Limits a line whose newline has not come yet; otherwise `carry` could grow without end.
        if (call->carry.size() > m_options.maxLineBytes)
            call->abort(TransportError::Kind::TooLarge, QStringLiteral("A streamed line is too long"));
    } else if (call->mode == Call::Mode::Download && call->statusAccepted()) {
        if (!call->part && !call->openPart()) {
            call->abort(TransportError::Kind::Other, QStringLiteral("The partial file cannot be written"));
            return;
        }
        const QByteArray chunk = reply->readAll();
        // A failed write returns -1 and a short one a smaller count, so one comparison catches
        // both. Too many bytes stop the download here; too few can be seen only in finishCall.
        if (call->part->write(chunk) != chunk.size())
            call->abort(TransportError::Kind::Other, QStringLiteral("The partial file cannot be written"));
        else if (call->expectedBytes && call->part->size() > *call->expectedBytes)
            call->abort(TransportError::Kind::BadBody, QStringLiteral("The download is larger than announced"));
    } else {
        // Never more than one byte past the cap is taken, however much is waiting.
        const qint64 cap = bodyCap(*call);
        // The extra byte tells a full body from one that is too long. With a cap of 100, 40 bytes
        // held and 500 waiting, 61 are taken, and the resulting 101 trip the check below.
        const qint64 room = cap - call->body.size() + 1;
        const qint64 take = std::min(std::max<qint64>(room, 1), reply->bytesAvailable());
        if (take > 0) {
            // Read in place. The buffer doubles, but never past the cap and one byte, so that a refused answer
            // never holds more than that.
            // An announced length within the cap is taken at its word for the first reserve, so that a large
            // answer is never copied to a larger buffer on this thread while it arrives.
            const qint64 at = call->body.size();
            if (at == 0 && call->body.capacity() == 0) {
                bool announced = false;
                const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
                if (announced && length > 0 && length <= cap)
                    call->body.reserve(length);
            }
            // With a cap of 100, a capacity of 64 and 70 bytes needed, doubling gives 128, which
            // is cut to 101.
            if (at + take > call->body.capacity())
                call->body.reserve(std::min(std::max(at + take, 2 * call->body.capacity()), cap + 1));
            // Sized first so that read() can write straight into the buffer, then trimmed to what
            // came; an error (-1) leaves the earlier bytes as they were.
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

// Called from the finished handler of the call's current reply. It drains the last bytes, builds
// the response, then hands over to succeed or fail, except for a cancelled call, which ends
// without either callback.
void ApiClient::finishCall(const std::shared_ptr<Call> &call)
{
    QNetworkReply *reply = call->reply;
    if (!reply || call->ended)
        return;
    call->takeStatus();
    if (!call->abortKind && reply->bytesAvailable() > 0)
        readBody(call);
    // Draining may have run a consumer's slot or an abort, so the state is read again.
    if (call->ended)
        return;
    // Cleared before any callback or repeat, so a second finishCall returns early. The local
    // pointer stays usable, since the finished handler deletes the reply later.
    call->reply = nullptr;
    if (call->cancelled) {
        call->dropPartialFile();
        call->ended = true;
        call->release();
        return;
    }

    std::optional<HttpResponse> response;
    // Without a status the response stays empty, and TransportError::status() then has no value.
    if (call->statusKnown) {
        HttpResponse answer;
        answer.status = call->status;
        for (const auto &pair : reply->rawHeaderPairs())
            answer.headers.append({pair.first, pair.second});
        answer.body = call->body;
        response = std::move(answer);
    }

    const QNetworkReply::NetworkError error = reply->error();
    // The recorded reason comes before the reply's own error, so that a time-out or size refusal
    // keeps its kind and text.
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
            // Buffered write errors surface only here. A failed flush skips the size check and is
            // reported as a file failure, not as a bad body.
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
                // On POSIX this replaces an existing target in one step. The error_code overload
                // reports failure through `failed` and does not throw.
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
        // Also taken when the connection broke after the status arrived; the response then carries
        // the part of the body that was buffered.
        fail(call, TransportError(kindOf(error, call->connected), reply->errorString(), response));
    }
}

void ApiClient::succeed(const std::shared_ptr<Call> &call, const HttpResponse &response)
{
    // Set before the callback, so code it runs already sees the call as ended.
    call->ended = true;
    call->release();
    if (call->onSuccess)
        call->onSuccess(response);
}

void ApiClient::fail(const std::shared_ptr<Call> &call, const TransportError &failure)
{
    call->dropPartialFile();
    // One refresh at most per call, since a repeat is excluded. An abort that happened to carry a
    // 401 has another kind and does not qualify, and a 401 from an /auth/ path goes on to the
    // caller.
    const bool refreshable = !call->raw && !call->repeat && failure.kind() == TransportError::Kind::Status
        && failure.status() == 401 && sendsTokenTo(call->url) && !call->url.path().startsWith(QLatin1String("/auth/"));
    if (refreshable) {
        call->first401 = failure;
        // The call is neither ended nor released here; the lambda's copy of the shared pointer
        // keeps it alive until its turn.
        m_refreshes.push([this, call](SerialQueue::Done done) { refreshAndRepeat(call, std::move(done)); });
        return;
    }
    // A call may be marked `repeat` only after passing through the branch above, because
    // `first401` is dereferenced here.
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

} // namespace vorela
