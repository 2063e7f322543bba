// The development service's records (state.json, tokens and sessions, the clock) and its table of routes.
#include "dev_service.h"

#include "media.h"
#include "service_parts.h"
#include "service_texts.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace devservice {

namespace {

using httplib::Request;
using httplib::Response;

// Built as text, so leading zeros survive: 00417 stays five characters.
std::string randomDigits(int count)
{
    static thread_local std::random_device device;
    std::string out;
    for (int i = 0; i < count; ++i)
        out.push_back(char('0' + device() % 10));
    return out;
}

// The catalogue used when the state has none. Top-level items have a null parentId and children
// name their parent's id; sortOrder counts from 0 among siblings, separately for each space.
Json defaultCatalog()
{
    Json items = Json::array();
    auto add = [&](const char *id, const char *parent, const char *title, const char *keywords, int order,
                   const char *space) {
        items.push_back({{"id", id}, {"parentId", parent ? Json(parent) : Json()}, {"title", title},
                         {"keywords", keywords}, {"sortOrder", order}, {"space", space}});
    };
    add("daily-sport", nullptr, "ورزش", "تمرین بدن", 0, "daily");
    add("daily-sport-walk", "daily-sport", "پیاده‌روی", "قدم زدن", 0, "daily");
    add("daily-sport-run", "daily-sport", "دویدن", "", 1, "daily");
    add("daily-home", nullptr, "خانه", "", 1, "daily");
    add("daily-home-clean", "daily-home", "نظافت", "تمیزکاری", 0, "daily");
    add("daily-home-cook", "daily-home", "آشپزی", "غذا", 1, "daily");
    add("study-math", nullptr, "ریاضی", "حسابان هندسه", 0, "study");
    add("study-math-test", "study-math", "تست‌زنی", "تمرین", 0, "study");
    add("study-physics", nullptr, "فیزیک", "", 1, "study");
    return items;
}

// Used when the state holds no appConfig object; one already in state.json is kept whole, so a key
// added here does not reach an existing file.
Json defaultAppConfig()
{
    return {{"aiEnabled", true},
            {"supportPhone", "02100000000"},
            {"yearQuote", {{"title", "جمله سال"}, {"text", "هر روز کمی بهتر از دیروز."}, {"author", ""}}},
            {"minVersion", "0.0.0"}};
}

} // namespace

// The media files are generated in memory and not stored in the state. load must come before
// seedDefaults, which fills in only what the loaded state lacks.
DevService::DevService(Settings settings) : m_settings(std::move(settings))
{
    for (const MediaEntry &entry : kMedia) {
        const std::string key = std::string(entry.kind) + "/" + entry.id + "." + entry.extension;
        m_mediaFiles[key] = std::string(entry.extension) == "png" ? gradientPng(64, entry.top, entry.bottom)
                                                                   : toneWav(entry.frequency, 1.0);
    }
    load();
    seedDefaults();
}

// Guarantees that the top-level keys exist with the right type, so the handlers can index them
// without checking. A wrongly typed value is replaced and the rest stay. It also keeps references
// valid: ordered_json stores members in a vector, so adding a top-level key could move the others,
// while chat holds a reference to a user as nextServerTime indexes "clock".
void DevService::seedDefaults()
{
    for (const char *key : {"users", "sessions", "accessTokens"}) {
        if (!m_state.contains(key) || !m_state[key].is_object())
            m_state[key] = Json::object();
    }
    if (!m_state.contains("catalog") || !m_state["catalog"].is_array())
        m_state["catalog"] = defaultCatalog();
    if (!m_state.contains("appConfig") || !m_state["appConfig"].is_object())
        m_state["appConfig"] = defaultAppConfig();
    // nextServerTime reads this as an integer, and get would throw on another type.
    if (!m_state.contains("clock") || !m_state["clock"].is_number_integer())
        m_state["clock"] = 0;
}

void DevService::load()
{
    m_state = Json::object();
    // An empty dataDir keeps everything in memory: nothing is read here, and save returns early as
    // well.
    if (m_settings.dataDir.empty())
        return;
    std::filesystem::create_directories(m_settings.dataDir);
    const std::filesystem::path path = std::filesystem::path(m_settings.dataDir) / "state.json";
    std::ifstream in(path, std::ios::binary);
    // No file yet is the normal first start; the state stays an empty object for seedDefaults to
    // fill.
    if (!in)
        return;
    std::stringstream content;
    content << in.rdbuf();
    Json state = parseLimited(content.str());
    // Valid JSON that is not an object, such as an array, counts as damaged too. The file is moved
    // aside because the next save would otherwise overwrite it and lose its content.
    if (state.is_discarded() || !state.is_object()) {
        const auto damaged = path.string() + ".damaged";
        std::filesystem::rename(path, damaged);
        std::printf("vorela-devservice: %s could not be read; moved to %s, starting empty\n", path.c_str(),
                    damaged.c_str());
        return;
    }
    m_state = std::move(state);
}

void DevService::save() const
{
    if (m_settings.dataDir.empty())
        return;
    const std::filesystem::path path = std::filesystem::path(m_settings.dataDir) / "state.json";
    // Written beside the real file and then renamed over it, so a stop in the middle of writing
    // leaves the previous state.json in place. The inner block closes the stream, flushing it
    // before the rename.
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // With the replace handler a string with invalid UTF-8 is written with replacement
        // characters; the default handler would throw and nothing would be saved.
        out << m_state.dump(1, ' ', false, Json::error_handler_t::replace);
    }
    // It holds tokens: owner only.
    std::filesystem::permissions(temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::rename(temporary, path);
}

// Saves before building the answer, so a client is not handed tokens that a restart would have
// forgotten.
void DevService::saveAndSend(Response &response, const Json &body) const
{
    save();
    sendJson(response, 200, body);
}

// Returns a strictly increasing time, even for two calls in one millisecond or after the system
// clock moves back. With clock at 5000 and the time at 4990 it gives 5001; at 5200 it gives 5200.
// The new value is only in memory, so the caller must save, as chat does after its last change.
std::int64_t DevService::nextServerTime()
{
    const std::int64_t time = std::max(nowMs(), m_state["clock"].get<std::int64_t>() + 1);
    m_state["clock"] = time;
    return time;
}

std::string DevService::issueCode(const std::string &who)
{
    // A fixed code may have any length, which is why otpRequest reports codeLength from the issued
    // code instead of assuming five.
    const std::string code = m_settings.fixedCode ? *m_settings.fixedCode : randomDigits(5);
    std::printf("vorela-devservice: one-time code for %s: %s\n", who.c_str(), code.c_str());
    // stdout is usually fully buffered when it goes to a pipe or file; without the flush the code
    // could show up long after the client asks for it.
    std::fflush(stdout);
    return code;
}

// Checks a code and uses it up. On failure it has already written the 400 answer, so the caller
// just returns. The map is a parameter, so codes kept for another purpose can share the check.
bool DevService::takeCode(std::map<std::string, PendingCode> &codes, const std::string &key,
                          const std::string &given, Response &response)
{
    const auto pending = codes.find(key);
    // A code that was never requested and one that has run out get the same answer. The
    // millisecond of expiresAt itself still counts as valid.
    if (pending == codes.end() || pending->second.expiresAt < nowMs()) {
        sendError(response, 400, texts::otpExpired, "otp_expired");
        return false;
    }
    if (given != pending->second.code) {
        sendError(response, 400, texts::otpWrong, "otp_invalid");
        return false;
    }
    // A code works once; a second sign-in needs a new one.
    codes.erase(pending);
    return true;
}

// Issues a new pair for a session that must already exist, as indexing a missing id would create a
// record without a user. A session holds one refresh token, so writing the new one ends the old.
// The state is changed only in memory; the callers save it.
Json DevService::createTokens(const std::string &sessionId)
{
    const std::int64_t now = nowMs();
    const std::string access = "va_" + randomHex(24);
    const std::string refresh = "vr_" + randomHex(32);
    m_state["accessTokens"][access] = {{"sessionId", sessionId},
                                       {"expiresAt", now + std::int64_t(m_settings.accessTtlSeconds) * 1000}};
    Json &session = m_state["sessions"][sessionId];
    session["refreshToken"] = refresh;
    session["refreshExpiresAt"] = now + std::int64_t(m_settings.refreshTtlSeconds) * 1000;
    // Forget access tokens that have run out.
    Json &tokens = m_state["accessTokens"];
    // erase returns the iterator after the removed entry, so only the other branch advances; going
    // on with the old iterator would be invalid.
    for (auto it = tokens.begin(); it != tokens.end();) {
        if (it.value()["expiresAt"].get<std::int64_t>() < now)
            it = tokens.erase(it);
        else
            ++it;
    }
    return {{"accessToken", access}, {"refreshToken", refresh}};
}

// Removes the session with its access tokens and leaves saving to the caller. sessionId must be a
// copy, not a reference to the key inside "sessions": it is still compared after that entry is
// erased.
void DevService::dropSession(const std::string &sessionId)
{
    m_state["sessions"].erase(sessionId);
    Json &tokens = m_state["accessTokens"];
    for (auto it = tokens.begin(); it != tokens.end();) {
        if (it.value()["sessionId"] == sessionId)
            it = tokens.erase(it);
        else
            ++it;
    }
}

// Ends the user's sessions except `keep` and returns how many were ended. With an empty `keep` the
// comparison is true for each id, so none is spared.
std::size_t DevService::dropSessionsOf(const std::string &userId, const std::optional<std::string> &keep)
{
    // Ids are collected first because dropSession erases from the object this loop walks.
    std::vector<std::string> owned;
    for (const auto &[id, session] : m_state["sessions"].items()) {
        if (session["userId"] == userId && id != keep)
            owned.push_back(id);
    }
    for (const std::string &id : owned)
        dropSession(id);
    return owned.size();
}

// Turns the bearer token into its user and session in two lookups: accessTokens gives the session
// id, and the session gives the user. A missing header, an unknown or expired token and a vanished
// session all fall through to one 401, already written when nullopt is returned.
std::optional<DevService::Caller> DevService::authenticate(const Request &request, Response &response)
{
    const std::string header = request.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // The scheme is matched exactly, including its capital letter and the single space.
    if (header.rfind(prefix, 0) == 0) {
        const std::string token = header.substr(prefix.size());
        const Json &tokens = m_state["accessTokens"];
        const auto found = tokens.find(token);
        if (found != tokens.end() && (*found)["expiresAt"].get<std::int64_t>() >= nowMs()) {
            const std::string sessionId = (*found)["sessionId"].get<std::string>();
            const auto session = m_state["sessions"].find(sessionId);
            if (session != m_state["sessions"].end()) {
                (*session)["lastSeenAt"] = iso(nowMs());
                (*session)["ip"] = request.remote_addr;
                // Caller holds copies, so it stays valid if the handler drops the session. The
                // lastSeenAt and ip just set reach the disk with the next save, not here.
                return Caller{(*session)["userId"].get<std::string>(), sessionId};
            }
        }
    }
    sendError(response, 401, texts::unauthorized, "unauthorized");
    return std::nullopt;
}

std::optional<std::pair<DevService::Caller, Json>> DevService::authenticatedBody(const Request &request,
                                                                              Response &response)
{
    // The caller is checked before the body, so a request without a valid token gets 401 whatever
    // it contains.
    auto caller = authenticate(request, response);
    if (!caller)
        return std::nullopt;
    auto body = objectBody(request, response);
    if (!body)
        return std::nullopt;
    return std::pair{std::move(*caller), std::move(*body)};
}

Json DevService::profileOf(const std::string &userId, const std::string &origin) const
{
    // The user must exist: this is a const access, which cannot create the entry. phone and
    // createdAt are also required, while the fields read with value() come out as null until they
    // are set.
    const Json &user = m_state["users"][userId];
    Json avatarUrl;
    // The version is part of the address, so a new avatar version gets a new URL and a cached
    // older picture is not shown for it. Version 3 ends in ".jpg?v=3"; without an avatar the field
    // stays null.
    if (user.contains("avatar") && user["avatar"].is_object())
        avatarUrl = origin + "/files/avatars/" + userId + ".jpg?v=" + std::to_string(user["avatar"]["version"].get<int>());
    return {{"id", userId},
            {"phone", user["phone"]},
            {"name", user.value("name", Json())},
            {"birthDate", user.value("birthDate", Json())},
            {"age", user.value("age", Json())},
            {"education", user.value("education", Json())},
            {"avatarUrl", avatarUrl},
            {"createdAt", user["createdAt"]},
            {"previousVisitAt", user.value("previousVisitAt", Json())}};
}

void DevService::install(httplib::Server &server)
{
    // Wraps a member function as a route handler. The lambdas keep `this`, so the service must
    // outlive the server.
    auto route = [this](void (DevService::*handler)(const Request &, Response &)) {
        return [this, handler](const Request &request, Response &response) {
            // The library runs requests on several threads while the handlers share m_state and
            // the pending codes, so one handler runs at a time. The helpers they call rely on this
            // lock. It is released when the handler returns; the chat and report streams are sent
            // after that from their own copy of the pieces, so their delays do not hold up other
            // requests.
            std::lock_guard guard(m_lock);
            (this->*handler)(request, response);
        };
    };
    server.Post("/auth/otp/request", route(&DevService::otpRequest));
    server.Post("/auth/otp/verify", route(&DevService::otpVerify));
    server.Post("/auth/refresh", route(&DevService::refresh));
    server.Post("/auth/logout", route(&DevService::logout));
    server.Get("/me", route(&DevService::getMe));
    server.Patch("/me", route(&DevService::patchMe));
    server.Post("/me/avatar", route(&DevService::postAvatar));
    server.Delete("/me/avatar", route(&DevService::deleteAvatar));
    server.Get(R"(/files/avatars/([^/]+)\.jpg)", route(&DevService::avatarFile));
    server.Get("/me/sessions", route(&DevService::sessions));
    server.Delete("/me/sessions", route(&DevService::closeOtherSessions));
    // The pattern has to match the whole path, so a DELETE without an id goes to the route above
    // and closes the other sessions instead.
    server.Delete(R"(/me/sessions/(.+))", route(&DevService::closeSession));
    server.Post("/me/account/delete/request", route(&DevService::accountDeleteRequest));
    server.Post("/me/account/delete", route(&DevService::accountDelete));
    server.Get("/catalog", route(&DevService::catalog));
    server.Get("/app-config", route(&DevService::appConfig));
    // The alternatives limit what mediaList receives as its kind; another name matches no route
    // and ends in the 404 below.
    server.Get(R"(/media/(backgrounds|sounds|azans|musics))", route(&DevService::mediaList));
    server.Get(R"(/files/media/([a-z]+)/([A-Za-z0-9_.-]+))", route(&DevService::mediaFile));
    server.Post("/sync", route(&DevService::sync));
    server.Get("/ai/history", route(&DevService::history));
    server.Delete("/ai/history", route(&DevService::clearHistory));
    server.Post("/ai/chat", route(&DevService::chat));
    server.Post("/ai/report", route(&DevService::report));
    // Fixed text that touches no shared state, so it is registered without the lock.
    server.Get("/privacy", [](const Request &, Response &response) {
        response.set_content("<!doctype html><html lang=\"fa\" dir=\"rtl\"><meta charset=\"utf-8\"><title>حریم خصوصی</title>"
                             "<p>صفحهٔ آزمایشی حریم خصوصی سرویس توسعه.</p></html>",
                             "text/html; charset=utf-8");
    });
    // Answers with an HTML page although the path ends in .exe, so the link opens a readable
    // notice.
    server.Get("/download/Vorela-Setup.exe", [](const Request &, Response &response) {
        response.set_content("<!doctype html><html lang=\"fa\" dir=\"rtl\"><meta charset=\"utf-8\"><title>دریافت</title>"
                             "<p>سرویس توسعه نصب‌کننده‌ای ندارد.</p></html>",
                             "text/html; charset=utf-8");
    });
    // Only answers that carry no body of their own (no route matched) get the JSON "not found".
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const Request &, Response &response) {
        // Answers from sendError arrive with a body and keep their own message and code. A chunked
        // answer has an empty body string, so it needs its own test.
        if (!response.body.empty() || response.is_chunked_content_provider_)
            return httplib::Server::HandlerResponse::Unhandled;
        // Other errors raised by the library keep their status and only gain a JSON body.
        if (response.status == 404)
            sendError(response, 404, texts::notFound, "not_found");
        else
            sendError(response, response.status, texts::badRequest, "bad_request");
        return httplib::Server::HandlerResponse::Handled;
    }));
}

} // namespace devservice
