// The token refresh after a refused token, one call at a time, and the end of the session when the service
// refuses the refresh or the renewed token.

#include "data/api/api_client.h"

#include "core/futures.h"

#include "data/api/api_client_call.h"
#include "data/api/token_storage.h"

#include <QTimer>

namespace vorela {

// Runs when the call's turn in the refresh line has come; first401 must already be set. Each path
// has to lead to done() or the line stays blocked: directly for a cancelled call, through give(),
// or through releaseRefresh when the session ends or the call is repeated.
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
            // A failed read throws here and leaves the token empty, so it is handled like a
            // missing one.
            refreshToken = read.result();
        } catch (...) {
        }
        if (!refreshToken) {
            announceExpiry();
            give(*call->first401);
            return;
        }
        auto refresh = std::make_shared<Call>();
        // A refused refresh must not ask for another refresh, which would wait for the line this
        // one holds.
        refresh->raw = true;
        refresh->request = ApiRequest::withJson("POST", QStringLiteral("/auth/refresh"),
                                                Json{{"refreshToken", refreshToken->toStdString()}});
        refresh->url = urlFor(refresh->request.path);
        refresh->onFailure = [this, call, done, give](const TransportError &failure) {
            if (failure.status() == 401 || failure.status() == 403) {
                // endSession() frees the line through call->release(), so done is handed to the
                // call instead of being called here.
                call->releaseRefresh = done;
                endSession(call, *call->first401);
            } else {
                give(*call->first401);
            }
        };
        refresh->onSuccess = [this, call, done, give](const HttpResponse &response) {
            // Read on a worker like every answer; only the tokens are taken here.
            whenFinished(
                this, runOnWorker([bytes = response.body] { return parseJson(bytes); }),
                [this, call, done, give](QFuture<Json> parsed) {
                    // A parse that failed becomes null and is then turned away as incomplete, like
                    // an answer without tokens.
                    const Json body = failureOf(parsed) ? Json() : parsed.takeResult();
                    // The types are checked first because get<std::string>() throws on anything
                    // but a string.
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
                            // The future is already finished, so this does not block; it rethrows
                            // a failure to save.
                            saved.waitForFinished();
                        } catch (...) {
                            give(TransportError(TransportError::Kind::Other, QStringLiteral("The new tokens cannot be stored")));
                            return;
                        }
                        call->repeat = true;
                        // The line stays held during the repeat and is freed by release().
                        call->releaseRefresh = done;
                        start(call);
                    });
                });
        };
        start(refresh);
    });
}

void ApiClient::endSession(const std::shared_ptr<Call> &call, const TransportError &failure)
{
    m_tokens.clear().then(this, [this, call, failure](QFuture<void> cleared) {
        try {
            // A failure to delete the tokens is dropped, so the caller still gets an outcome and
            // the expiry is still announced.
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
    // Emitted from the event loop, after the running code has returned, so the caller's onFailure
    // comes first and a slot that tears down the session does not do so in the middle of it. If
    // the client is destroyed before that, nothing is emitted.
    QTimer::singleShot(0, this, [this] { emit sessionExpired(); });
}

} // namespace vorela
