/*
 * Sends the account requests through the shared client and turns each JSON answer into a typed
 * result in a continuation that runs in this object's thread. Nothing is kept between calls, so
 * they need no order here. A wrong answer throws inside the continuation and reaches the caller
 * through the returned future.
 */
#include "data/repositories/account_repository.h"

#include "data/api/api_client.h"
#include "data/models/json_fields.h"

#include <QUrl>

namespace vorela {

AccountRepository::AccountRepository(ApiClient &api, QObject *parent) : QObject(parent), m_api(api) {}

QFuture<QList<SessionInfo>> AccountRepository::sessions()
{
    return m_api.get(QStringLiteral("/me/sessions")).then(this, [](const Json &answer) {
        if (!answer.is_array())
            throw FormatError(QStringLiteral("The session list is not a list"));
        QList<SessionInfo> list;
        list.reserve(qsizetype(answer.size()));
        for (const Json &item : answer)
            list << SessionInfo::fromJson(item);
        return list;
    });
}

std::optional<QString> AccountRepository::sessionPath(const QString &id)
{
    // Dots are unreserved and stay as they are when encoded, so ".." would still mean the parent
    // path. It has 2 dots in 2 characters and is refused; "a.b" has 1 in 3 and passes.
    if (id.isEmpty() || id.count(QLatin1Char('.')) == id.size())
        return std::nullopt;
    // Everything but the unreserved characters is encoded, "/" and "?" included.
    return QStringLiteral("/me/sessions/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QFuture<void> AccountRepository::closeSession(const QString &id)
{
    const std::optional<QString> path = sessionPath(id);
    if (!path) {
        // The refusal travels in the future, so callers handle it where they handle a failed
        // request.
        return QtFuture::makeExceptionalFuture(
            std::make_exception_ptr(FormatError(QStringLiteral("A session id must name one path segment"))));
    }
    return m_api.del(*path).then(this, [](const Json &) {});
}

QFuture<int> AccountRepository::closeOtherSessions()
{
    return m_api.del(QStringLiteral("/me/sessions")).then(this, [](const Json &answer) {
        return FieldReader(answer, "closed sessions answer").requiredInteger("closed");
    });
}

QFuture<int> AccountRepository::requestAccountDeletion()
{
    return m_api.post(QStringLiteral("/me/account/delete/request")).then(this, [](const Json &answer) {
        return FieldReader(answer, "account deletion answer").requiredInteger("codeLength");
    });
}

QFuture<void> AccountRepository::deleteAccount(const QString &code)
{
    return m_api.post(QStringLiteral("/me/account/delete"), Json{{"code", code.toStdString()}})
        .then(this, [](const Json &) {});
}

} // namespace vorela

#include "moc_account_repository.cpp"
