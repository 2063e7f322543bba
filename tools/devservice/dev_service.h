#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace devservice {

using Json = nlohmann::ordered_json;

struct Settings
{
    std::string dataDir;                  // where state.json lives; empty: memory only
    std::optional<std::string> fixedCode; // every one-time code is this one
    int accessTtlSeconds = 900;
    int refreshTtlSeconds = 30 * 24 * 3600;
    int streamDelayMs = 60; // pause between the pieces of a streamed answer
    int resendSeconds = 60;
    int codeSeconds = 120;
};

// The whole API of the service, with its state in one JSON document (saved after every change when a data
// folder is given). All handlers take one lock; httplib runs them on its worker threads.
class DevService
{
public:
    explicit DevService(Settings settings);
    void install(httplib::Server &server);

private:
    struct Caller
    {
        std::string userId;
        std::string sessionId;
    };
    struct PendingCode
    {
        std::string code;
        std::int64_t expiresAt = 0;
        std::int64_t sentAt = 0;
    };

    // Each handler below runs with m_lock held. The records, tokens and sessions: dev_service.cpp.
    std::optional<Caller> authenticate(const httplib::Request &request, httplib::Response &response);
    // The caller and the JSON object the request carries; answers 401 or 400 (in that order) when either is missing.
    std::optional<std::pair<Caller, Json>> authenticatedBody(const httplib::Request &request,
                                                             httplib::Response &response);
    Json profileOf(const std::string &userId, const std::string &origin) const;
    std::string issueCode(const std::string &who);
    // Uses up the code pending under `key` when `given` is it; otherwise answers 400 (run out, or wrong).
    static bool takeCode(std::map<std::string, PendingCode> &codes, const std::string &key, const std::string &given,
                         httplib::Response &response);
    Json createTokens(const std::string &sessionId);
    void dropSession(const std::string &sessionId);
    // Drops every session of the user but `keep`; gives how many went.
    std::size_t dropSessionsOf(const std::string &userId, const std::optional<std::string> &keep = std::nullopt);
    std::int64_t nextServerTime();
    void load();
    void save() const;
    // A change is on disk before its answer goes out: saves, then answers 200 with `body`.
    void saveAndSend(httplib::Response &response, const Json &body) const;
    void seedDefaults();

    // auth_routes.cpp
    void otpRequest(const httplib::Request &, httplib::Response &);
    void otpVerify(const httplib::Request &, httplib::Response &);
    void refresh(const httplib::Request &, httplib::Response &);
    void logout(const httplib::Request &, httplib::Response &);
    // account_routes.cpp
    void getMe(const httplib::Request &, httplib::Response &);
    void patchMe(const httplib::Request &, httplib::Response &);
    void postAvatar(const httplib::Request &, httplib::Response &);
    void deleteAvatar(const httplib::Request &, httplib::Response &);
    void avatarFile(const httplib::Request &, httplib::Response &);
    void sessions(const httplib::Request &, httplib::Response &);
    void closeOtherSessions(const httplib::Request &, httplib::Response &);
    void closeSession(const httplib::Request &, httplib::Response &);
    void accountDeleteRequest(const httplib::Request &, httplib::Response &);
    void accountDelete(const httplib::Request &, httplib::Response &);
    // content_routes.cpp
    void catalog(const httplib::Request &, httplib::Response &);
    void appConfig(const httplib::Request &, httplib::Response &);
    void mediaList(const httplib::Request &, httplib::Response &);
    void mediaFile(const httplib::Request &, httplib::Response &);
    // sync_routes.cpp
    void sync(const httplib::Request &, httplib::Response &);
    // assistant_routes.cpp
    void history(const httplib::Request &, httplib::Response &);
    void clearHistory(const httplib::Request &, httplib::Response &);
    void chat(const httplib::Request &, httplib::Response &);
    void report(const httplib::Request &, httplib::Response &);

    Settings m_settings;
    mutable std::mutex m_lock;
    Json m_state;
    std::map<std::string, PendingCode> m_signInCodes;      // by phone
    std::map<std::string, PendingCode> m_deletionCodes;    // by user id
    std::map<std::string, std::string> m_mediaFiles;       // "kind/file" -> bytes
};

} // namespace devservice
