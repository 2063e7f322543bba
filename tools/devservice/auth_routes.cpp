// The development service's sign-in routes: one-time codes, token refresh and sign-out.
#include "dev_service.h"

#include "service_parts.h"
#include "service_texts.h"

#include <httplib.h>

#include <algorithm>
#include <regex>

namespace devservice {

namespace {

using httplib::Request;
using httplib::Response;

// "0912 345 6789", "+98912...", "0098912..." all become "09123456789"; anything else is refused.
std::optional<std::string> normalisePhone(std::string phone)
{
    // Separators go first because the prefix and length tests below read raw positions. The three
    // branches swap the country code for a leading 0: "+98 912 345 6789" loses its spaces, then
    // three characters, and becomes 09123456789.
    phone.erase(std::remove_if(phone.begin(), phone.end(), [](char c) { return c == ' ' || c == '-'; }), phone.end());
    if (phone.rfind("+98", 0) == 0)
        phone = "0" + phone.substr(3);
    else if (phone.rfind("0098", 0) == 0)
        phone = "0" + phone.substr(4);
    else if (phone.size() == 12 && phone.rfind("98", 0) == 0)
        phone = "0" + phone.substr(2);
    static const std::regex mobile("09[0-9]{9}");
    // regex_match needs the whole string to fit, so trailing text or a number without its leading
    // 0 (9123456789) is refused. So are Persian digits, whose UTF-8 bytes lie outside 0-9.
    if (!std::regex_match(phone, mobile))
        return std::nullopt;
    return phone;
}

// The JSON object of a sign-in request and the phone it names, normalised; answers 400 when either does not read.
std::optional<std::pair<Json, std::string>> bodyWithPhone(const Request &request, Response &response)
{
    auto body = objectBody(request, response);
    if (!body)
        return std::nullopt;
    // The normalised form is the key of m_signInCodes and the value stored with the user. Both
    // sign-in steps get it here, so a code requested as +98... can be verified as 09....
    auto phone = normalisePhone(text(*body, "phone"));
    if (!phone) {
        sendError(response, 400, texts::invalidPhone, "invalid_phone");
        return std::nullopt;
    }
    return std::pair{std::move(*body), std::move(*phone)};
}

} // namespace

void DevService::otpRequest(const Request &request, Response &response)
{
    const auto call = bodyWithPhone(request, response);
    if (!call)
        return;
    const std::string &phone = call->second;
    const std::int64_t now = nowMs();
    if (const auto pending = m_signInCodes.find(phone); pending != m_signInCodes.end()) {
        // Milliseconds left before another code may be sent; the cast keeps the multiplication in
        // 64 bits. With resendSeconds 60 and a code sent 12.5 seconds ago, wait is 47500, and the
        // rounding up below reports 48 seconds, so a client that waits that long is not refused
        // again.
        const std::int64_t wait = pending->second.sentAt + std::int64_t(m_settings.resendSeconds) * 1000 - now;
        if (wait > 0)
            return sendError(response, 429, texts::otpTooSoon, "otp_too_soon", int((wait + 999) / 1000));
    }
    // Replaces a pending code for this phone, so only the latest one can be verified. Nothing here
    // is saved: pending codes live in memory and end with the process.
    m_signInCodes[phone] = {issueCode(phone), now + std::int64_t(m_settings.codeSeconds) * 1000, now};
    sendJson(response, 200,
             {{"phone", phone},
              {"expiresIn", m_settings.codeSeconds},
              {"resendIn", m_settings.resendSeconds},
              {"codeLength", int(m_signInCodes[phone].code.size())}});
}

void DevService::otpVerify(const Request &request, Response &response)
{
    const auto call = bodyWithPhone(request, response);
    if (!call)
        return;
    const auto &[body, phone] = *call;
    // Comes before any change to the state: a wrong or expired code creates neither a user nor a
    // session. takeCode has already written the refusal when it returns false.
    if (!takeCode(m_signInCodes, phone, text(body, "code"), response))
        return;

    Json &users = m_state["users"];
    std::string userId;
    for (auto it = users.begin(); it != users.end(); ++it) {
        if (it.value()["phone"] == phone)
            userId = it.key();
    }
    const std::string now = iso(nowMs());
    // The first successful sign-in of a phone creates its account; later ones find the same id
    // through the loop above.
    if (userId.empty()) {
        userId = "u_" + randomHex(8);
        users[userId] = {{"phone", phone}, {"createdAt", now}, {"lastVisitAt", nullptr}, {"data", Json::object()},
                         {"history", Json::array()}};
    }
    Json &user = users[userId];
    // Must run before lastVisitAt is overwritten, or the previous visit would be lost. On a first
    // sign-in the copied value is null.
    user["previousVisitAt"] = user.value("lastVisitAt", Json());
    user["lastVisitAt"] = now;

    const std::string sessionId = "s_" + randomHex(8);
    // A missing or non-string field is stored as null instead of failing the sign-in.
    auto optionalText = [&](const char *key) { return body.contains(key) && body[key].is_string() ? body[key] : Json(); };
    m_state["sessions"][sessionId] = {{"userId", userId},
                                      {"device", optionalText("device")},
                                      {"platform", optionalText("platform")},
                                      {"appVersion", optionalText("appVersion")},
                                      {"ip", request.remote_addr},
                                      {"createdAt", now},
                                      {"lastSeenAt", now}};
    // The session record has to exist by now, because createTokens writes the refresh token into
    // it. The save that follows covers user, session and tokens together.
    const Json tokens = createTokens(sessionId);
    saveAndSend(response, tokens);
}

void DevService::refresh(const Request &request, Response &response)
{
    const auto body = objectBody(request, response);
    if (!body)
        return;
    const std::string token = text(*body, "refreshToken");
    Json &sessions = m_state["sessions"];
    for (auto it = sessions.begin(); it != sessions.end(); ++it) {
        Json &session = it.value();
        // The empty check matters: a session without a refreshToken reads as an empty string and
        // would otherwise match a request that sent none.
        if (!token.empty() && session.value("refreshToken", std::string()) == token) {
            // An expired token leaves the loop and ends in the same 401 as an unknown one.
            if (session.value("refreshExpiresAt", std::int64_t(0)) < nowMs())
                break;
            session["lastSeenAt"] = iso(nowMs());
            const Json tokens = createTokens(it.key()); // the old refresh token stops working
            return saveAndSend(response, tokens);
        }
    }
    sendError(response, 401, texts::refreshRefused, "refresh_invalid");
}

void DevService::logout(const Request &request, Response &response)
{
    const Json body = parseLimited(request.body);
    const std::string token = body.is_object() ? text(body, "refreshToken") : std::string();
    std::string found;
    for (const auto &[id, session] : m_state["sessions"].items()) {
        // The id is only noted here; dropSession erases from the object being walked, so it has to
        // wait until the loop is over.
        if (!token.empty() && session.value("refreshToken", std::string()) == token)
            found = id;
    }
    if (!found.empty()) {
        dropSession(found);
        save();
    }
    // Signing out succeeds for an unknown token or an unreadable body too, so a client can repeat
    // it.
    sendJson(response, 200, Json::object());
}

} // namespace devservice
