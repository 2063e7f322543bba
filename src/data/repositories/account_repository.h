#pragma once

#include "data/models/session_info.h"

#include <QFuture>
#include <QList>
#include <QObject>

namespace vorela {

class ApiClient;

// The account screens' requests: the signed-in devices, closing them, and deleting the account with a code sent
// by text message. Stores nothing. Request failures are the client's ApiException; an answer without a required
// member is a FormatError.
class AccountRepository : public QObject
{
    Q_OBJECT
public:
    explicit AccountRepository(ApiClient &api, QObject *parent = nullptr);

    // GET /me/sessions, in the service's order.
    QFuture<QList<SessionInfo>> sessions();
    // DELETE /me/sessions/<id>, the id percent-encoded as one path segment. An id that is empty or only dots
    // would name another address; it is refused without a request.
    QFuture<void> closeSession(const QString &id);
    // DELETE /me/sessions: every other device; answers how many were closed.
    QFuture<int> closeOtherSessions();
    // POST /me/account/delete/request (no body at all); answers the length of the code sent.
    QFuture<int> requestAccountDeletion();
    // POST /me/account/delete with the code as typed.
    QFuture<void> deleteAccount(const QString &code);

    // "/me/sessions/" and the id as one percent-encoded path segment; none for an id that cannot be one.
    static std::optional<QString> sessionPath(const QString &id);

private:
    ApiClient &m_api;
};

} // namespace vorela
