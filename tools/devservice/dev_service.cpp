#include "dev_service.h"

#include "assistant_replies.h"
#include "media.h"
#include "service_texts.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

namespace devservice {

namespace {

using httplib::Request;
using httplib::Response;

const char *const kKinds[] = {"tasks", "categories", "notes", "transactions", "books"};

std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string iso(std::int64_t ms)
{
    const std::time_t seconds = std::time_t(ms / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, int(ms % 1000));
    return text;
}

// Our own serverTime texts (and any "YYYY-MM-DDTHH:MM:SS[.fff]Z").
std::optional<std::int64_t> parseIso(const std::string &text)
{
    std::tm parts{};
    int millis = 0;
    char zone = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                    &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &millis, &zone) != 8) {
        millis = 0;
        if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                        &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &zone) != 7)
            return std::nullopt;
    }
    if (zone != 'Z')
        return std::nullopt;
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    return std::int64_t(timegm(&parts)) * 1000 + millis;
}

std::string randomHex(int bytes)
{
    static thread_local std::random_device device;
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        const unsigned value = device() & 0xFF;
        out.push_back(digits[value >> 4]);
        out.push_back(digits[value & 0xF]);
    }
    return out;
}

std::string randomDigits(int count)
{
    static thread_local std::random_device device;
    std::string out;
    for (int i = 0; i < count; ++i)
        out.push_back(char('0' + device() % 10));
    return out;
}

std::string base64(const std::string &bytes)
{
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += {table[v >> 18], table[(v >> 12) & 63], table[(v >> 6) & 63], table[v & 63]};
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16;
        out += {table[v >> 18], table[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += {table[v >> 18], table[(v >> 12) & 63], table[(v >> 6) & 63], '='};
    }
    return out;
}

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
        buffer = (buffer << 6) | unsigned(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

void sendJson(Response &response, int status, const Json &body)
{
    response.status = status;
    response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
}

void sendError(Response &response, int status, const char *message, const char *code,
               std::optional<int> waitSeconds = std::nullopt)
{
    Json body{{"message", message}, {"code", code}};
    if (waitSeconds)
        body["waitSeconds"] = *waitSeconds;
    sendJson(response, status, body);
}

// Parses a JSON text from a client or from disk, refusing (as not JSON) anything nested deeper than the app's own
// limit, before any of it is built.
Json parseLimited(const std::string &text)
{
    constexpr int maxNesting = 64;
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxNesting)
                return Json(Json::value_t::discarded);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return Json::parse(text, nullptr, false);
}

std::optional<Json> objectBody(const Request &request, Response &response)
{
    Json body = parseLimited(request.body);
    if (body.is_discarded() || !body.is_object()) {
        sendError(response, 400, texts::badRequest, "bad_request");
        return std::nullopt;
    }
    return body;
}

std::string text(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The space a record or a catalogue item belongs to: "daily" unless it names another.
std::string spaceOf(const Json &record)
{
    return record.is_object() && record.contains("space") && record["space"].is_string()
        ? record["space"].get<std::string>()
        : "daily";
}

// "0912 345 6789", "+98912...", "0098912..." all become "09123456789"; anything else is refused.
std::optional<std::string> normalisePhone(std::string phone)
{
    phone.erase(std::remove_if(phone.begin(), phone.end(), [](char c) { return c == ' ' || c == '-'; }), phone.end());
    if (phone.rfind("+98", 0) == 0)
        phone = "0" + phone.substr(3);
    else if (phone.rfind("0098", 0) == 0)
        phone = "0" + phone.substr(4);
    else if (phone.size() == 12 && phone.rfind("98", 0) == 0)
        phone = "0" + phone.substr(2);
    static const std::regex mobile("09[0-9]{9}");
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
    auto phone = normalisePhone(text(*body, "phone"));
    if (!phone) {
        sendError(response, 400, texts::invalidPhone, "invalid_phone");
        return std::nullopt;
    }
    return std::pair{std::move(*body), std::move(*phone)};
}

std::string originOf(const Request &request)
{
    const std::string host = request.get_header_value("Host");
    return "http://" + (host.empty() ? std::string("127.0.0.1") : host);
}

std::string sseLine(const Json &event)
{
    return "data: " + event.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n\n";
}

// The HTTP library compresses an answer whenever the client accepts it, and its compressor holds the pieces
// back until its buffer fills, so a streamed answer would arrive all at once. Streams therefore go out
// uncompressed, whatever the client accepts. (The request is the library's own object, handed over as const.)
void sendUncompressed(const Request &request)
{
    const_cast<Request &>(request).headers.erase("Accept-Encoding");
}

// One piece of a chat reply; after a piece marked `cut` the connection is dropped, mid-line.
struct ChatPiece
{
    std::string bytes;
    bool cut = false;
};

void streamChat(Response &response, std::vector<ChatPiece> pieces, int delayMs)
{
    response.status = 200;
    response.set_header("Cache-Control", "no-cache");
    response.set_chunked_content_provider(
        "text/event-stream; charset=utf-8", [pieces = std::move(pieces), delayMs](std::size_t, httplib::DataSink &sink) {
            for (const ChatPiece &piece : pieces) {
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                if (!sink.write(piece.bytes.data(), piece.bytes.size()) || piece.cut)
                    return false; // no last chunk: the client sees the body break off
            }
            sink.done();
            return true;
        });
}

// Streams `events` as "data:" lines, one piece after another, to the end.
void streamEvents(Response &response, std::vector<std::string> events, int delayMs)
{
    std::vector<ChatPiece> pieces;
    for (std::string &event : events)
        pieces.push_back({std::move(event), false});
    streamChat(response, std::move(pieces), delayMs);
}

std::vector<std::string> words(const std::string &sentence)
{
    std::vector<std::string> out;
    std::string current;
    for (char c : sentence) {
        current.push_back(c);
        if (c == ' ') {
            out.push_back(current);
            current.clear();
        }
    }
    if (!current.empty())
        out.push_back(current);
    return out;
}

struct MediaEntry
{
    const char *kind;
    const char *id;
    const char *title;
    const char *extension;
    double frequency; // sounds
    unsigned top;     // pictures
    unsigned bottom;
};

const MediaEntry kMedia[] = {
    {"backgrounds", "bg-forest", "جنگل", "png", 0, 0x0B3D2E, 0x0CA678},
    {"backgrounds", "bg-night", "شب", "png", 0, 0x0F172A, 0x334155},
    {"sounds", "snd-bell", "زنگ", "wav", 880, 0, 0},
    {"sounds", "snd-soft", "ملایم", "wav", 440, 0, 0},
    {"azans", "azan-sample", "اذان آزمایشی", "wav", 330, 0, 0},
    {"musics", "music-calm", "آرام", "wav", 262, 0, 0},
    {"musics", "music-focus", "تمرکز", "wav", 392, 0, 0},
};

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

Json defaultAppConfig()
{
    return {{"aiEnabled", true},
            {"supportPhone", "02100000000"},
            {"yearQuote", {{"title", "جمله سال"}, {"text", "هر روز کمی بهتر از دیروز."}, {"author", ""}}},
            {"minVersion", "0.0.0"}};
}

std::uint64_t fnv1a(const std::string &text)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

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
    if (!m_state.contains("clock") || !m_state["clock"].is_number_integer())
        m_state["clock"] = 0;
}

void DevService::load()
{
    m_state = Json::object();
    if (m_settings.dataDir.empty())
        return;
    std::filesystem::create_directories(m_settings.dataDir);
    const std::filesystem::path path = std::filesystem::path(m_settings.dataDir) / "state.json";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    std::stringstream content;
    content << in.rdbuf();
    Json state = parseLimited(content.str());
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
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << m_state.dump(1, ' ', false, Json::error_handler_t::replace);
    }
    // It holds tokens: owner only.
    std::filesystem::permissions(temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::rename(temporary, path);
}

void DevService::saveAndSend(Response &response, const Json &body) const
{
    save();
    sendJson(response, 200, body);
}

std::int64_t DevService::nextServerTime()
{
    const std::int64_t time = std::max(nowMs(), m_state["clock"].get<std::int64_t>() + 1);
    m_state["clock"] = time;
    return time;
}

std::string DevService::issueCode(const std::string &who)
{
    const std::string code = m_settings.fixedCode ? *m_settings.fixedCode : randomDigits(5);
    std::printf("vorela-devservice: one-time code for %s: %s\n", who.c_str(), code.c_str());
    std::fflush(stdout);
    return code;
}

bool DevService::takeCode(std::map<std::string, PendingCode> &codes, const std::string &key,
                          const std::string &given, Response &response)
{
    const auto pending = codes.find(key);
    if (pending == codes.end() || pending->second.expiresAt < nowMs()) {
        sendError(response, 400, texts::otpExpired, "otp_expired");
        return false;
    }
    if (given != pending->second.code) {
        sendError(response, 400, texts::otpWrong, "otp_invalid");
        return false;
    }
    codes.erase(pending);
    return true;
}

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
    for (auto it = tokens.begin(); it != tokens.end();) {
        if (it.value()["expiresAt"].get<std::int64_t>() < now)
            it = tokens.erase(it);
        else
            ++it;
    }
    return {{"accessToken", access}, {"refreshToken", refresh}};
}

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

std::size_t DevService::dropSessionsOf(const std::string &userId, const std::optional<std::string> &keep)
{
    std::vector<std::string> owned;
    for (const auto &[id, session] : m_state["sessions"].items()) {
        if (session["userId"] == userId && id != keep)
            owned.push_back(id);
    }
    for (const std::string &id : owned)
        dropSession(id);
    return owned.size();
}

std::optional<DevService::Caller> DevService::authenticate(const Request &request, Response &response)
{
    const std::string header = request.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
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
    const Json &user = m_state["users"][userId];
    Json avatarUrl;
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

// ---------------------------------------------------------------------------------------------------------------

void DevService::install(httplib::Server &server)
{
    auto route = [this](void (DevService::*handler)(const Request &, Response &)) {
        return [this, handler](const Request &request, Response &response) {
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
    server.Delete(R"(/me/sessions/(.+))", route(&DevService::closeSession));
    server.Post("/me/account/delete/request", route(&DevService::accountDeleteRequest));
    server.Post("/me/account/delete", route(&DevService::accountDelete));
    server.Get("/catalog", route(&DevService::catalog));
    server.Get("/app-config", route(&DevService::appConfig));
    server.Get(R"(/media/(backgrounds|sounds|azans|musics))", route(&DevService::mediaList));
    server.Get(R"(/files/media/([a-z]+)/([A-Za-z0-9_.-]+))", route(&DevService::mediaFile));
    server.Post("/sync", route(&DevService::sync));
    server.Get("/ai/history", route(&DevService::history));
    server.Delete("/ai/history", route(&DevService::clearHistory));
    server.Post("/ai/chat", route(&DevService::chat));
    server.Post("/ai/report", route(&DevService::report));
    server.Get("/privacy", [](const Request &, Response &response) {
        response.set_content("<!doctype html><html lang=\"fa\" dir=\"rtl\"><meta charset=\"utf-8\"><title>حریم خصوصی</title>"
                             "<p>صفحهٔ آزمایشی حریم خصوصی سرویس توسعه.</p></html>",
                             "text/html; charset=utf-8");
    });
    server.Get("/download/Vorela-Setup.exe", [](const Request &, Response &response) {
        response.set_content("<!doctype html><html lang=\"fa\" dir=\"rtl\"><meta charset=\"utf-8\"><title>دریافت</title>"
                             "<p>سرویس توسعه نصب‌کننده‌ای ندارد.</p></html>",
                             "text/html; charset=utf-8");
    });
    // Only answers that carry no body of their own (no route matched) get the JSON "not found".
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const Request &, Response &response) {
        if (!response.body.empty() || response.is_chunked_content_provider_)
            return httplib::Server::HandlerResponse::Unhandled;
        if (response.status == 404)
            sendError(response, 404, texts::notFound, "not_found");
        else
            sendError(response, response.status, texts::badRequest, "bad_request");
        return httplib::Server::HandlerResponse::Handled;
    }));
}

// ---------------------------------------------------------------------------------------------------------------

void DevService::otpRequest(const Request &request, Response &response)
{
    const auto call = bodyWithPhone(request, response);
    if (!call)
        return;
    const std::string &phone = call->second;
    const std::int64_t now = nowMs();
    if (const auto pending = m_signInCodes.find(phone); pending != m_signInCodes.end()) {
        const std::int64_t wait = pending->second.sentAt + std::int64_t(m_settings.resendSeconds) * 1000 - now;
        if (wait > 0)
            return sendError(response, 429, texts::otpTooSoon, "otp_too_soon", int((wait + 999) / 1000));
    }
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
    if (!takeCode(m_signInCodes, phone, text(body, "code"), response))
        return;

    Json &users = m_state["users"];
    std::string userId;
    for (auto it = users.begin(); it != users.end(); ++it) {
        if (it.value()["phone"] == phone)
            userId = it.key();
    }
    const std::string now = iso(nowMs());
    if (userId.empty()) {
        userId = "u_" + randomHex(8);
        users[userId] = {{"phone", phone}, {"createdAt", now}, {"lastVisitAt", nullptr}, {"data", Json::object()},
                         {"history", Json::array()}};
    }
    Json &user = users[userId];
    user["previousVisitAt"] = user.value("lastVisitAt", Json());
    user["lastVisitAt"] = now;

    const std::string sessionId = "s_" + randomHex(8);
    auto optionalText = [&](const char *key) { return body.contains(key) && body[key].is_string() ? body[key] : Json(); };
    m_state["sessions"][sessionId] = {{"userId", userId},
                                      {"device", optionalText("device")},
                                      {"platform", optionalText("platform")},
                                      {"appVersion", optionalText("appVersion")},
                                      {"ip", request.remote_addr},
                                      {"createdAt", now},
                                      {"lastSeenAt", now}};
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
        if (!token.empty() && session.value("refreshToken", std::string()) == token) {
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
        if (!token.empty() && session.value("refreshToken", std::string()) == token)
            found = id;
    }
    if (!found.empty()) {
        dropSession(found);
        save();
    }
    sendJson(response, 200, Json::object());
}

void DevService::getMe(const Request &request, Response &response)
{
    if (const auto caller = authenticate(request, response))
        sendJson(response, 200, profileOf(caller->userId, originOf(request)));
}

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
    if (!request.is_multipart_form_data() || !request.has_file("file") || request.get_file_value("file").content.empty())
        return sendError(response, 400, texts::noPicture, "file_missing");
    const auto file = request.get_file_value("file");
    Json &user = m_state["users"][caller->userId];
    const int version = user.contains("avatar") && user["avatar"].is_object() ? user["avatar"]["version"].get<int>() + 1 : 1;
    user["avatar"] = {{"contentType", file.content_type.empty() ? "image/jpeg" : file.content_type},
                      {"data", base64(file.content)},
                      {"version", version}};
    saveAndSend(response, {{"avatarUrl", profileOf(caller->userId, originOf(request))["avatarUrl"]}});
}

void DevService::deleteAvatar(const Request &request, Response &response)
{
    const auto caller = authenticate(request, response);
    if (!caller)
        return;
    m_state["users"][caller->userId]["avatar"] = nullptr;
    saveAndSend(response, Json::object());
}

void DevService::avatarFile(const Request &request, Response &response)
{
    const std::string userId = request.matches[1];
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
    if (session == sessions.end() || (*session)["userId"] != caller->userId)
        return sendError(response, 404, texts::sessionNotFound, "session_not_found");
    dropSession(id);
    saveAndSend(response, Json::object());
}

void DevService::accountDeleteRequest(const Request &request, Response &response)
{
    const auto caller = authenticate(request, response);
    if (!caller)
        return;
    const std::int64_t now = nowMs();
    const std::string phone = m_state["users"][caller->userId]["phone"].get<std::string>();
    m_deletionCodes[caller->userId] = {issueCode(phone + " (account deletion)"),
                                       now + std::int64_t(m_settings.codeSeconds) * 1000, now};
    sendJson(response, 200, {{"codeLength", int(m_deletionCodes[caller->userId].code.size())}});
}

void DevService::accountDelete(const Request &request, Response &response)
{
    const auto call = authenticatedBody(request, response);
    if (!call)
        return;
    const auto &[caller, body] = *call;
    if (!takeCode(m_deletionCodes, caller.userId, text(body, "code"), response))
        return;
    dropSessionsOf(caller.userId);
    m_state["users"].erase(caller.userId);
    saveAndSend(response, Json::object());
}

void DevService::catalog(const Request &request, Response &response)
{
    std::vector<std::string> spaces;
    std::stringstream list(request.has_param("spaces") ? request.get_param_value("spaces") : "daily,study");
    for (std::string space; std::getline(list, space, ',');)
        spaces.push_back(space);
    Json items = Json::array();
    for (const Json &item : m_state["catalog"]) {
        if (std::find(spaces.begin(), spaces.end(), spaceOf(item)) != spaces.end())
            items.push_back(item);
    }
    const std::string body = items.dump(-1, ' ', false, Json::error_handler_t::replace);
    char tag[24];
    std::snprintf(tag, sizeof tag, "\"%016llx\"", static_cast<unsigned long long>(fnv1a(body)));
    response.set_header("ETag", tag);
    if (request.get_header_value("If-None-Match") == tag) {
        response.status = 304;
        return;
    }
    response.set_content(body, "application/json; charset=utf-8");
}

void DevService::appConfig(const Request &, Response &response)
{
    sendJson(response, 200, m_state["appConfig"]);
}

void DevService::mediaList(const Request &request, Response &response)
{
    const std::string kind = request.matches[1];
    const std::string origin = originOf(request);
    Json list = Json::array();
    for (const MediaEntry &entry : kMedia) {
        if (kind != entry.kind)
            continue;
        const std::string file = std::string(entry.id) + "." + entry.extension;
        list.push_back({{"id", entry.id},
                        {"title", entry.title},
                        {"url", origin + "/files/media/" + kind + "/" + file},
                        {"sizeBytes", m_mediaFiles[kind + "/" + file].size()}});
    }
    sendJson(response, 200, list);
}

void DevService::mediaFile(const Request &request, Response &response)
{
    const std::string key = std::string(request.matches[1]) + "/" + std::string(request.matches[2]);
    const auto found = m_mediaFiles.find(key);
    if (found == m_mediaFiles.end())
        return sendError(response, 404, texts::notFound, "not_found");
    const bool picture = key.size() > 4 && key.compare(key.size() - 4, 4, ".png") == 0;
    response.set_content(found->second, picture ? "image/png" : "audio/wav");
}

void DevService::sync(const Request &request, Response &response)
{
    const auto call = authenticatedBody(request, response);
    if (!call)
        return;
    const auto &[caller, body] = *call;
    std::optional<std::int64_t> since;
    if (body.contains("since") && body["since"].is_string())
        since = parseIso(body["since"].get<std::string>());
    std::vector<std::string> spaces{"daily", "study"};
    if (body.contains("spaces") && body["spaces"].is_array()) {
        spaces.clear();
        for (const Json &space : body["spaces"]) {
            if (space.is_string())
                spaces.push_back(space.get<std::string>());
        }
    }
    for (const char *kind : kKinds) {
        const auto list = body.find(kind);
        if (list == body.end() || list->is_null())
            continue;
        if (!list->is_array())
            return sendError(response, 400, texts::badRequest, "bad_request");
        for (const Json &record : *list) {
            if (!record.is_object() || !record.contains("id") || !record["id"].is_string())
                return sendError(response, 400, texts::badRequest, "bad_request");
        }
    }

    const std::int64_t serverTime = nextServerTime();
    Json &data = m_state["users"][caller.userId]["data"];
    for (const char *kind : kKinds) {
        const auto list = body.find(kind);
        if (list == body.end() || list->is_null())
            continue;
        for (const Json &record : *list)
            data[kind][record["id"].get<std::string>()] = {{"record", record}, {"updatedAt", serverTime}};
    }

    Json answer = Json::object();
    for (const char *kind : kKinds) {
        std::vector<std::pair<std::int64_t, Json>> changed;
        if (data.contains(kind)) {
            for (const auto &[id, entry] : data[kind].items()) {
                const std::int64_t updated = entry["updatedAt"].get<std::int64_t>();
                if (since && updated <= *since)
                    continue;
                const Json &record = entry["record"];
                const bool spaced = std::string(kind) == "tasks" || std::string(kind) == "categories";
                if (spaced && std::find(spaces.begin(), spaces.end(), spaceOf(record)) == spaces.end())
                    continue;
                changed.emplace_back(updated, record);
            }
        }
        std::stable_sort(changed.begin(), changed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        Json list = Json::array();
        for (auto &[updated, record] : changed)
            list.push_back(std::move(record));
        answer[kind] = std::move(list);
    }
    answer["serverTime"] = iso(serverTime);
    saveAndSend(response, answer);
}

void DevService::history(const Request &request, Response &response)
{
    if (const auto caller = authenticate(request, response))
        sendJson(response, 200, m_state["users"][caller->userId].value("history", Json::array()));
}

void DevService::clearHistory(const Request &request, Response &response)
{
    const auto caller = authenticate(request, response);
    if (!caller)
        return;
    m_state["users"][caller->userId]["history"] = Json::array();
    saveAndSend(response, Json::object());
}

void DevService::chat(const Request &request, Response &response)
{
    sendUncompressed(request);
    const auto call = authenticatedBody(request, response);
    if (!call)
        return;
    const auto &[caller, body] = *call;
    const std::string message = text(body, "message");
    if (message.empty())
        return sendError(response, 400, texts::messageEmpty, "message_empty");
    const std::string space = text(body, "space") == "study" ? "study" : "daily";

    Json &user = m_state["users"][caller.userId];
    const std::vector<ReplyStep> steps =
        assistantReply(message, space, user["data"].value("tasks", Json::object()), localMoment());
    // Each change is in the account's sync state, with its own new updatedAt, before its event goes out.
    std::vector<ChatPiece> pieces;
    for (const ReplyStep &step : steps) {
        switch (step.kind) {
        case ReplyStep::Kind::text:
            for (const std::string &word : words(step.text))
                pieces.push_back({sseLine({{"delta", word}}), false});
            break;
        case ReplyStep::Kind::change:
            user["data"]["tasks"][step.task["id"].get<std::string>()] = {{"record", step.task},
                                                                       {"updatedAt", nextServerTime()}};
            pieces.push_back({sseLine({{"action", step.action}, {"task", step.task}}), false});
            break;
        case ReplyStep::Kind::malformed:
            pieces.push_back({step.text.empty() ? std::string("data: [\"not an object\"]\n\n") : step.text, false});
            break;
        case ReplyStep::Kind::error:
            pieces.push_back({sseLine({{"error", step.text}}), false});
            break;
        case ReplyStep::Kind::cut:
            pieces.push_back({step.text, true});
            break;
        }
    }
    user["history"].push_back({{"role", "user"}, {"content", message}});
    user["history"].push_back({{"role", "assistant"}, {"content", replyText(steps)}});
    save();
    streamChat(response, std::move(pieces), m_settings.streamDelayMs);
}

namespace {

// A number of the summary as text (Latin digits; the app shows them in Persian); "0" for anything else.
std::string numberText(const Json &object, const char *key, bool rounded = true)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return "0";
    const double value = it->get<double>();
    if (!std::isfinite(value))
        return "0";
    return std::to_string(rounded ? std::llround(value) : static_cast<long long>(value));
}

long long integer(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number() && std::isfinite(it->get<double>())
        ? static_cast<long long>(it->get<double>())
        : 0;
}

// At most `limit` code points of a UTF-8 text.
std::string clipped(const std::string &text, std::size_t limit)
{
    std::size_t points = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && points++ == limit)
            return text.substr(0, i) + "…";
    }
    return text;
}

// The report written from the summary the app sent: heading, range and percent, the counts, the weekdays when
// sent, the largest tasks and a numbered next step, marked as the development service's text.
std::string reportText(const Json &summary)
{
    std::string out = std::string(texts::reportHeading) + clipped(text(summary, "rangeLabel"), 80) + "\n";
    out += std::string(texts::reportMark) + "\n\n";
    out += std::string(texts::reportPercentOpen) + numberText(summary, "percent") + texts::reportPercentClose + "\n";
    out += std::string(texts::reportDone) + numberText(summary, "done") + texts::reportTasksUnit + "\n";
    out += std::string(texts::reportNotDone) + numberText(summary, "notDone") + texts::reportTasksUnit + "\n";
    const std::string best = text(summary, "bestWeekday");
    const std::string weak = text(summary, "weakWeekday");
    if (!best.empty() && !weak.empty()) {
        out += std::string(texts::reportBestDay) + clipped(best, 40) + "\n";
        out += std::string(texts::reportWeakDay) + clipped(weak, 40) + "\n";
    }

    // The tasks come largest first; the one left undone most often is the next step's subject.
    const auto tasks = summary.find("tasks");
    std::string lagging;
    long long mostLeft = 0;
    if (tasks != summary.end() && tasks->is_array() && !tasks->empty()) {
        out += std::string("\n") + texts::reportTasksHeading + "\n";
        int shown = 0;
        for (const Json &task : *tasks) {
            if (!task.is_object())
                continue;
            const std::string title = clipped(text(task, "title"), 60);
            const long long planned = integer(task, "planned");
            const long long done = integer(task, "done");
            if (shown++ < 3)
                out += "- " + title + ": " + std::to_string(done) + texts::reportOf + std::to_string(planned) + "\n";
            if (planned - done > mostLeft) {
                mostLeft = planned - done;
                lagging = title;
            }
        }
    }
    out += std::string("\n") + texts::reportNextHeading + "\n";
    if (!lagging.empty())
        out += std::string("1. ") + texts::reportNextOpen + lagging + texts::reportNextClose + "\n";
    else
        out += std::string("1. ") + texts::reportNextKeep + "\n";
    return out;
}

// Cuts a UTF-8 text into pieces of `size` code points, so that the pieces break inside words and lines.
std::vector<std::string> pieces(const std::string &text, std::size_t size)
{
    std::vector<std::string> out;
    std::string current;
    std::size_t points = 0;
    for (char c : text) {
        const bool lead = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (lead && points == size) {
            out.push_back(std::move(current));
            current.clear();
            points = 0;
        }
        current.push_back(c);
        if (lead)
            ++points;
    }
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

} // namespace

void DevService::report(const Request &request, Response &response)
{
    sendUncompressed(request);
    const auto call = authenticatedBody(request, response);
    if (!call)
        return;
    const Json &body = call->second;
    std::vector<std::string> events;
    for (const std::string &piece : pieces(reportText(body), 7))
        events.push_back(sseLine({{"delta", piece}}));
    streamEvents(response, std::move(events), m_settings.streamDelayMs);
}

} // namespace devservice
