// The development service's account routes under /me: the profile, the picture, the sessions and deleting the
// account.
#include "dev_service.h"

#include "service_parts.h"
#include "service_texts.h"

#include <httplib.h>

#include <regex>
#include <vector>

namespace devservice {

namespace {

using httplib::Request;
using httplib::Response;

// Packs three bytes at a time into a 24-bit number and cuts it into four 6-bit table indexes:
// "Man" is 0x4D616E and becomes "TWFu". Empty input gives an empty string.
std::string base64(const std::string &bytes)
{
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to unsigned char matter: where char is signed, a byte of 0x80 or more would
        // extend its sign into the high bits and v >> 18 would index outside the table.
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += {table[v >> 18], table[(v >> 12) & 63], table[(v >> 6) & 63], table[v & 63]};
    }
    // One byte left over fills two characters and two pads: "M" (77) gives indexes 19 and 16, so
    // "TQ==". Two bytes left over fill three characters and one pad.
    if (i + 1 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16;
        out += {table[v >> 18], table[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += {table[v >> 18], table[(v >> 12) & 63], table[(v >> 6) & 63], '='};
    }
    return out;
}

// Undoes base64(). Characters outside the alphabet, padding and line breaks among them, are
// skipped without an error.
std::string unbase64(const std::string &text)
{
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        else continue;
        // The buffer is never cleared; old bits shift out at the top and the mask below picks the
        // current byte. For "TQ==" it holds 1232 with 12 bits, 1232 >> 4 gives 77 ("M"), and the
        // last 4 bits are dropped.
        buffer = (buffer << 6) | unsigned(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

} // namespace

void DevService::getMe(const Request &request, Response &response)
{
    if (const auto caller = authenticate(request, response))
        sendJson(response, 200, profileOf(caller->userId, originOf(request)));
}

// A partial update: a key missing from the body leaves the stored value alone, and null overwrites
// it. Valid values gather in changes and the user record is touched only when no field has a
// problem, so a refused request changes nothing.
void DevService::patchMe(const Request &request, Response &response)
{
    const auto call = authenticatedBody(request, response);
    if (!call)
        return;
    const auto &[caller, body] = *call;
    std::vector<std::string> problems;
    Json changes = Json::object();
    static const std::regex dateKey("[0-9]{4}-[0-9]{2}-[0-9]{2}");
    if (body.contains("name")) {
        const Json &name = body["name"];
        if (name.is_null() || name.is_string())
            changes["name"] = name;
        else
            problems.push_back(texts::nameNotText);
    }
    if (body.contains("birthDate")) {
        // Longer text is cut to its date part, so "1990-05-14T00:00:00Z" is stored as
        // "1990-05-14". The length test comes first, then the pattern checks the ten characters
        // kept.
        const Json &date = body["birthDate"];
        if (date.is_null())
            changes["birthDate"] = nullptr;
        else if (date.is_string() && date.get<std::string>().size() >= 10
                 && std::regex_match(date.get<std::string>().substr(0, 10), dateKey))
            changes["birthDate"] = date.get<std::string>().substr(0, 10);
        else
            problems.push_back(texts::birthDateInvalid);
    }
    if (body.contains("age")) {
        // Both limits are inclusive and tested before the fraction is cut off: 30.7 is stored as
        // 30, while 120.5 is refused.
        const Json &age = body["age"];
        if (age.is_null())
            changes["age"] = nullptr;
        else if (age.is_number() && age.get<double>() >= 1 && age.get<double>() <= 120)
            changes["age"] = int(age.get<double>());
        else
            problems.push_back(texts::ageInvalid);
    }
    if (body.contains("education")) {
        const Json &education = body["education"];
        if (education.is_null() || education.is_string())
            changes["education"] = education;
        else
            problems.push_back(texts::educationNotText);
    }
    // The reply carries the whole list of problems, so a client can show them together.
    if (!problems.empty())
        return sendJson(response, 400, {{"message", problems}, {"code", "validation_failed"}});
    Json &user = m_state["users"][caller.userId];
    for (const auto &[key, value] : changes.items())
        user[key] = value;
    saveAndSend(response, profileOf(caller.userId, originOf(request)));
}

void DevService::postAvatar(const Request &request, Response &response)
{
    const auto caller = authenticate(request, response);
    if (!caller)
        return;
    // A missing file and an empty one get the same answer. The multipart and presence tests come
    // before the content is read.
    if (!request.is_multipart_form_data() || !request.has_file("file") || request.get_file_value("file").content.empty())
        return sendError(response, 400, texts::noPicture, "file_missing");
    const auto file = request.get_file_value("file");
    Json &user = m_state["users"][caller->userId];
    // Counts uploads for this user: the first picture is 1, and one stored as version 3 is
    // followed by 4. After deleteAvatar() the value is no longer an object, so counting starts at
    // 1 again.
    const int version = user.contains("avatar") && user["avatar"].is_object() ? user["avatar"]["version"].get<int>() + 1 : 1;
    // The picture lives inside the JSON state, where strings must be valid UTF-8, so raw image
    // bytes have to be encoded first. avatarFile() decodes them again.
    user["avatar"] = {{"contentType", file.content_type.empty() ? "image/jpeg" : file.content_type},
                      {"data", base64(file.content)},
                      {"version", version}};
    // The address is taken from the profile after the new avatar has been stored, so it is built
    // from the new record.
    saveAndSend(response, {{"avatarUrl", profileOf(caller->userId, originOf(request))["avatarUrl"]}});
}

void DevService::deleteAvatar(const Request &request, Response &response)
{
    const auto caller = authenticate(request, response);
    if (!caller)
        return;
    // Stores null instead of erasing the key; postAvatar() and avatarFile() both test for an
    // object, so null counts as no picture. Deleting when there is none also succeeds.
    m_state["users"][caller->userId]["avatar"] = nullptr;
    saveAndSend(response, Json::object());
}

void DevService::avatarFile(const Request &request, Response &response)
{
    const std::string userId = request.matches[1];
    // A const view with find() keeps the lookup from adding an empty user, which operator[] on the
    // mutable state would do for an unknown id.
    const Json &users = m_state["users"];
    const auto user = users.find(userId);
    if (user == users.end() || !user->contains("avatar") || !(*user)["avatar"].is_object())
        return sendError(response, 404, texts::notFound, "not_found");
    const Json &avatar = (*user)["avatar"];
    response.set_content(unbase64(avatar["data"].get<std::string>()), avatar["contentType"].get<std::string>());
}

void DevService::sessions(const Request &request, Response &response)
{
    const auto caller = authenticate(request, response);
    if (!caller)
        return;
    // Optional details fall back to null when a session lacks them, but createdAt and lastSeenAt
    // are read without a default, so each session record must hold both.
    Json list = Json::array();
    for (const auto &[id, session] : m_state["sessions"].items()) {
        if (session["userId"] != caller->userId)
            continue;
        list.push_back({{"id", id},
                        {"device", session.value("device", Json())},
                        {"platform", session.value("platform", Json())},
                        {"appVersion", session.value("appVersion", Json())},
                        {"ip", session.value("ip", Json())},
                        {"createdAt", session["createdAt"]},
                        {"lastSeenAt", session["lastSeenAt"]},
                        {"isCurrent", id == caller->sessionId}});
    }
    saveAndSend(response, list);
}

void DevService::closeOtherSessions(const Request &request, Response &response)
{
    const auto caller = authenticate(request, response);
    if (!caller)
        return;
    // The second argument names the caller's own session, the one to keep; accountDelete() leaves
    // it out.
    const std::size_t closed = dropSessionsOf(caller->userId, caller->sessionId);
    saveAndSend(response, {{"closed", closed}});
}

void DevService::closeSession(const Request &request, Response &response)
{
    const auto caller = authenticate(request, response);
    if (!caller)
        return;
    const std::string id = request.matches[1];
    const Json &sessions = m_state["sessions"];
    const auto session = sessions.find(id);
    // Another user's session gets the same 404 as an unknown id, so the answer does not reveal
    // that it exists. The caller's current session is accepted here too.
    if (session == sessions.end() || (*session)["userId"] != caller->userId)
        return sendError(response, 404, texts::sessionNotFound, "session_not_found");
    dropSession(id);
    saveAndSend(response, Json::object());
}

// First half of deleting an account: it stores a code under the user id for accountDelete() to
// check. A second request replaces the earlier entry.
void DevService::accountDeleteRequest(const Request &request, Response &response)
{
    const auto caller = authenticate(request, response);
    if (!caller)
        return;
    const std::int64_t now = nowMs();
    const std::string phone = m_state["users"][caller->userId]["phone"].get<std::string>();
    // The expiry is in milliseconds, so codeSeconds of 120 adds 120000; the cast comes before the
    // multiplication to keep the product in 64 bits.
    m_deletionCodes[caller->userId] = {issueCode(phone + " (account deletion)"),
                                       now + std::int64_t(m_settings.codeSeconds) * 1000, now};
    // The reply tells only how long the code is, not the code itself.
    sendJson(response, 200, {{"codeLength", int(m_deletionCodes[caller->userId].code.size())}});
}

void DevService::accountDelete(const Request &request, Response &response)
{
    const auto call = authenticatedBody(request, response);
    if (!call)
        return;
    const auto &[caller, body] = *call;
    // Nothing is removed until the code has been accepted; on failure the handler adds nothing to
    // the response.
    if (!takeCode(m_deletionCodes, caller.userId, text(body, "code"), response))
        return;
    // Sessions point at the user by id, so they go together with the record; left behind, they
    // would name a user who no longer exists.
    dropSessionsOf(caller.userId);
    m_state["users"].erase(caller.userId);
    saveAndSend(response, Json::object());
}

} // namespace devservice
