#pragma once

#include "core/json.h"
#include "data/models/user_profile.h"

#include <QFuture>
#include <QObject>

#include <optional>

namespace vorela {

class ApiClient;
class Clock;
class LocalStore;
class TokenStorage;

// The answer to a one-time code request.
struct OtpRequestResult
{
    QString phone; // as the service wrote it back; the login screen sends this one from then on
    int resendIn = 0;
    int codeLength = 0;
};

// Everything done with the signed-in identity: one-time codes, signing in (with this computer's description),
// the profile and its picture, and signing out on the service and on this machine. The last profile the service
// sent is kept in `meta` under `profile`, so the app can open signed in before the network answers.
//
// The store belongs to one account: its id is kept in `meta` under `store_account` (a store written before that
// key existed belongs to the account of its cached profile). A profile answer of another account, which only a
// new sign-in brings, hands the store over first: the previous account's unsent work goes to that account's
// unsent archive, and the store is cleared but the theme choice. A sign-in whose profile cannot be fetched
// does the same with a store that has an owner, since nothing tells whose it is; the next profile claims the
// store. The same account signing in again keeps its store.
//
// Failures: a request's failure is the ApiException of the client; an answer without a required member (or of the
// wrong kind) is a FormatError; a profile answer that arrives after the store was cleared is a StaleAnswer, and
// nothing of it is written. A profile answer is read before it is stored, so a malformed one never replaces a
// good cached copy.
class AuthRepository : public QObject
{
    Q_OBJECT
public:
    // `clock` dates the unsent archive of a hand-over; the system clock when none.
    AuthRepository(ApiClient &api, TokenStorage &tokens, LocalStore &store, QObject *parent = nullptr,
                   const Clock *clock = nullptr);

    // POST /auth/otp/request with the phone's digits made Latin (nothing else changed).
    QFuture<OtpRequestResult> requestOtp(const QString &phone);
    // POST /auth/otp/verify, stores both tokens, then fetches the profile. Answers none when the code was accepted
    // and the tokens are still stored but the profile could not be fetched: the caller goes on signed in without
    // a profile. When the tokens are gone by then (the refresh was refused), the fetch's failure is passed on.
    QFuture<std::optional<UserProfile>> verifyOtp(const QString &phone, const QString &code);

    // GET /me; the map is stored under `profile` once it reads as a profile.
    QFuture<UserProfile> fetchProfile();
    // PATCH /me with the given members (null members included); stores and answers the changed profile.
    QFuture<UserProfile> updateProfile(const Json &fields);
    // POST /me/avatar (multipart `file`, "avatar.jpg", image/jpeg) or DELETE /me/avatar, then fetchProfile().
    QFuture<UserProfile> uploadAvatar(const QByteArray &jpeg);
    QFuture<UserProfile> removeAvatar();

    // The stored profile, or none. A stored value that no longer reads as a profile is deleted (one console line).
    std::optional<UserProfile> cachedProfile();
    // Whether a refresh token is stored (any text, even empty).
    QFuture<bool> isLoggedIn();

    // Tells the service (when a refresh token is stored; its failure is ignored), then forgetLocally().
    QFuture<void> logout();
    // Deletes both tokens, then clears the local store but `theme_choice`.
    QFuture<void> forgetLocally();

    // The id of the account whose data the store holds; empty when none is known.
    QString storeOwner() const;

private:
    QFuture<UserProfile> storeProfile(QFuture<Json> answer);
    // Makes the store `account`'s, handing it over first when another account's data is in it.
    void claimStore(const QString &account);
    // Keeps the owner's unsent work in its archive and clears the store (`reason` names why, in the archive).
    void handOver(const QString &owner, const QString &reason);

    ApiClient &m_api;
    TokenStorage &m_tokens;
    LocalStore &m_store;
    const Clock &m_clock;
};

} // namespace vorela
