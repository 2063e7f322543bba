/*
 * Signs an account in and out and keeps the local store tied to one account at a time. Signing in
 * saves the tokens, then fetches the profile; profile answers pass through storeProfile, which
 * checks the store's generation, claims the store for the profile's id and then writes the map.
 * Claiming may archive and clear another account's data first, so the order of these steps
 * matters. Signing out tells the service if it can and then clears tokens and store.
 */
#include "data/repositories/auth_repository.h"

#include "core/clock.h"
#include "core/utils/dates.h"
#include "data/api/api_client.h"
#include "data/api/token_storage.h"
#include "data/local/local_store.h"
#include "data/models/json_fields.h"
#include "data/repositories/stale_answer.h"
#include "data/repositories/device_identity.h"
#include "data/repositories/unsent_archive.h"

#include <QDebug>

namespace vorela {

namespace {

const QString kProfileKey = QString::fromLatin1(storekeys::profile);
const QString kOwnerKey = QString::fromLatin1(storekeys::storeAccount);

// Gives an empty id for anything but an object with a text id, so callers treat a damaged profile
// as one without an owner instead of handling an exception.
QString idOf(const Json &profile)
{
    if (!profile.is_object())
        return {};
    const auto id = profile.find("id");
    return id != profile.end() && id->is_string() ? QString::fromStdString(id->get<std::string>()) : QString();
}

} // namespace

// The client, the token storage, the store and a given clock are held by reference and must
// outlive this object.
AuthRepository::AuthRepository(ApiClient &api, TokenStorage &tokens, LocalStore &store, QObject *parent,
                               const Clock *clock)
    : QObject(parent), m_api(api), m_tokens(tokens), m_store(store),
      m_clock(clock ? *clock : SystemClock::instance())
{
}

QString AuthRepository::storeOwner() const
{
    // The owner key wins over the cached profile, which is asked when the key holds no text.
    const Json owner = m_store.get(kOwnerKey);
    if (owner.is_string())
        return QString::fromStdString(owner.get<std::string>());
    return idOf(m_store.get(kProfileKey));
}

void AuthRepository::handOver(const QString &owner, const QString &reason)
{
    // The archive is written before the clear, because clearAll removes the work it is made from.
    // A failed write is caught here so that the clear below still runs.
    try {
        writeUnsentAside(m_store, m_clock.now(), reason, owner);
    } catch (const std::exception &e) {
        // Said aloud, as a sign-out does: the next account must never be handed this account's data.
        qCritical().noquote() << "Unsent changes could not be kept before handing the store over:" << e.what();
    }
    m_store.clearAll();
    qInfo().noquote() << "The local data of another account was put aside before this sign-in";
}

void AuthRepository::claimStore(const QString &account)
{
    // A profile without an id cannot own the store, so nothing is changed.
    if (account.isEmpty())
        return;
    const QString owner = storeOwner();
    // Ending here needs the key itself, not just a matching owner. If the owner "7" is known from
    // the cached profile alone and "7" signs in, both tests fail to stop it: no hand-over happens,
    // and the key is written below.
    if (owner == account && m_store.get(kOwnerKey).is_string())
        return;
    if (!owner.isEmpty() && owner != account)
        handOver(owner, QStringLiteral("another account signed in"));
    // Written after the hand-over, whose clear would otherwise remove it.
    m_store.set(kOwnerKey, account.toStdString());
}

QFuture<OtpRequestResult> AuthRepository::requestOtp(const QString &phone)
{
    return m_api.post(QStringLiteral("/auth/otp/request"), Json{{"phone", toLatinDigits(phone).toStdString()}})
        .then(this, [](const Json &answer) {
            const FieldReader in(answer, "code request answer");
            OtpRequestResult result;
            result.phone = in.requiredText("phone");
            // The value is not kept, but reading it makes an answer without it fail like one
            // without the other members.
            in.requiredInteger("expiresIn");
            result.resendIn = in.requiredInteger("resendIn");
            result.codeLength = in.requiredInteger("codeLength");
            return result;
        });
}

QFuture<std::optional<UserProfile>> AuthRepository::verifyOtp(const QString &phone, const QString &code)
{
    Json body = Json::object();
    body["phone"] = phone.toStdString();
    // Only the code's digits are converted here; the phone goes out as the caller gave it.
    body["code"] = toLatinDigits(code).toStdString();
    const Json device = describeThisDevice();
    // The device's members are laid flat beside phone and code, so one of the same name would
    // replace them.
    for (const auto &[key, value] : device.items())
        body[key] = value;

    return m_api.post(QStringLiteral("/auth/otp/verify"), body)
        .then(this,
              [this](const Json &answer) {
                  const FieldReader in(answer, "sign-in answer");
                  // Both tokens are read before either is saved, so an answer lacking one leaves
                  // the stored pair as it was.
                  const QString access = in.requiredText("accessToken");
                  const QString refresh = in.requiredText("refreshToken");
                  return m_tokens.save(access, refresh);
              })
        .unwrap()
        .then(this,
              [this] {
                  // Runs once the save has succeeded; a failed save skips this step and fails the
                  // whole sign-in. The inner continuation takes the future instead of its value,
                  // so that it also runs when the fetch failed.
                  return fetchProfile()
                      .then(this,
                            [this](QFuture<UserProfile> fetched) -> QFuture<std::optional<UserProfile>> {
                                try {
                                    return QtFuture::makeReadyFuture(std::optional<UserProfile>(fetched.result()));
                                } catch (...) {
                                    // Captured now because the continuation below runs after this
                                    // catch block has ended, when there is no current exception
                                    // left to rethrow.
                                    const std::exception_ptr failure = std::current_exception();
                                    return isLoggedIn().then(
                                        this, [this, failure](QFuture<bool> stored) -> std::optional<UserProfile> {
                                            // Stays false when the token storage cannot be read,
                                            // so that case also passes on the fetch's failure.
                                            bool signedIn = false;
                                            try {
                                                signedIn = stored.result();
                                            } catch (...) {
                                            }
                                            if (!signedIn)
                                                std::rethrow_exception(failure);
                                            qWarning("Signed in, but the profile could not be fetched yet");
                                            // Whose sign-in this is stays unknown: an owned store is not shown
                                            // to it.
                                            const QString owner = storeOwner();
                                            if (!owner.isEmpty())
                                                handOver(owner, QStringLiteral("a sign-in of an unknown account"));
                                            return std::nullopt;
                                        });
                                }
                            })
                      .unwrap();
              })
        .unwrap();
}

QFuture<UserProfile> AuthRepository::fetchProfile()
{
    return storeProfile(m_api.get(QStringLiteral("/me")));
}

QFuture<UserProfile> AuthRepository::updateProfile(const Json &fields)
{
    return storeProfile(m_api.patch(QStringLiteral("/me"), fields));
}

QFuture<UserProfile> AuthRepository::storeProfile(QFuture<Json> answer)
{
    // Noted when the request is made, so that a clear during the wait shows as a different number
    // when the answer comes.
    const quint64 generation = m_store.generation();
    return answer.then(this, [this, generation](const Json &map) {
        UserProfile profile = UserProfile::fromJson(map); // a refusal stores nothing
        // Checked before claiming, since claiming may itself clear the store. The profile is
        // written last for the same reason: a hand-over after the write would take it away again.
        requireGeneration(m_store, generation);
        claimStore(profile.id);
        m_store.set(kProfileKey, map);
        return profile;
    });
}

QFuture<UserProfile> AuthRepository::uploadAvatar(const QByteArray &jpeg)
{
    const MultipartPart file{"file", QStringLiteral("avatar.jpg"), "image/jpeg", jpeg};
    // The upload's own answer is not read; the profile is fetched again, which also refreshes the
    // cached copy.
    return m_api.post(QStringLiteral("/me/avatar"), QList<MultipartPart>{file})
        .then(this, [this](const Json &) { return fetchProfile(); })
        .unwrap();
}

QFuture<UserProfile> AuthRepository::removeAvatar()
{
    return m_api.del(QStringLiteral("/me/avatar")).then(this, [this](const Json &) { return fetchProfile(); }).unwrap();
}

std::optional<UserProfile> AuthRepository::cachedProfile()
{
    const Json stored = m_store.get(kProfileKey);
    if (stored.is_null())
        return std::nullopt;
    QString problem;
    std::optional<UserProfile> profile = tryRead<UserProfile>(stored, &problem);
    if (!profile) {
        qWarning().noquote() << "The stored profile no longer reads and is dropped:" << problem;
        try {
            // Null stands for no profile, so the next call ends at the first check without another
            // warning.
            m_store.set(kProfileKey, nullptr);
        } catch (const std::exception &e) {
            qWarning().noquote() << "The stored profile cannot be deleted:" << e.what();
        }
    }
    return profile;
}

QFuture<bool> AuthRepository::isLoggedIn()
{
    return m_tokens.refreshToken().then(this, [](const std::optional<QString> &token) { return token.has_value(); });
}

QFuture<void> AuthRepository::logout()
{
    return m_tokens.refreshToken()
        .then(this,
              [this](QFuture<std::optional<QString>> read) -> QFuture<void> {
                  std::optional<QString> token;
                  try {
                      // A token that cannot be read is treated like none: the service is not told,
                      // but the local sign-out goes on.
                      token = read.result();
                  } catch (...) {
                  }
                  if (!token)
                      return forgetLocally();
                  // The continuation takes the future and does not look at its result, which is
                  // how a failed request is passed over.
                  return m_api.post(QStringLiteral("/auth/logout"), Json{{"refreshToken", token->toStdString()}})
                      .then(this, [this](QFuture<Json>) { return forgetLocally(); }) // signing out works offline
                      .unwrap();
              })
        .unwrap();
}

QFuture<void> AuthRepository::forgetLocally()
{
    return m_tokens.clear().then(this, [this](QFuture<void> cleared) {
        // The local data goes even when the protected store refused; its failure is reported after that.
        m_store.clearAll();
        // The future is already finished, so this does not wait; it throws the failure kept in it,
        // if there is one.
        cleared.waitForFinished();
    });
}

} // namespace vorela

#include "moc_auth_repository.cpp"
