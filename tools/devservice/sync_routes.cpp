// The development service's planner sync (POST /sync): the records a store sends are kept, and what changed since
// its last sync goes back.
#include "dev_service.h"

#include "service_parts.h"
#include "service_texts.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace devservice {

namespace {

using httplib::Request;
using httplib::Response;

// The same names are the keys in the request, in the stored data and in the answer, so renaming
// one would cut off records already saved under it.
const char *const kKinds[] = {"tasks", "categories", "notes", "transactions", "books"};

// Our own serverTime texts (and any "YYYY-MM-DDTHH:MM:SS[.fff]Z").
std::optional<std::int64_t> parseIso(const std::string &text)
{
    std::tm parts{};
    int millis = 0;
    char zone = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                    &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &millis, &zone) != 8) {
        // The first pattern needs a fraction and matches eight fields; without one it stops early,
        // so the text is read again with seven and no milliseconds.
        millis = 0;
        if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                        &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &zone) != 7)
            return std::nullopt;
    }
    if (zone != 'Z')
        return std::nullopt;
    // tm counts years from 1900 and months from 0: 2024-03-05 becomes 124, 2, 5.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    // timegm reads the fields as UTC, where mktime would shift them by the machine's time zone.
    // "1970-01-01T00:00:01.500Z" gives 1500, the reverse of iso().
    return std::int64_t(timegm(&parts)) * 1000 + millis;
}

} // namespace

// Checks the whole request, stores its records under one new stamp, then collects what is newer
// than `since`. A missing or unreadable `since` leaves it empty, and the client gets everything in
// its spaces.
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
        // A list that is given replaces the defaults even when it is empty, and then no tasks or
        // categories go back.
        spaces.clear();
        for (const Json &space : body["spaces"]) {
            if (space.is_string())
                spaces.push_back(space.get<std::string>());
        }
    }
    // This pass writes nothing, so a bad record in the last kind cannot leave the earlier kinds
    // half stored.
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
    // Creates the entries that are missing. ordered_json keeps members in a vector, so adding a
    // member to the state, to the users or to this user while `data` is in use could leave the
    // reference dangling; adding inside `data` does not.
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
                // With since 1000, records stamped 900 and 1000 are skipped and 1500 goes back.
                // The ones just sent carry the new stamp, so they are returned too when that is
                // later than `since`. This relies on stamps that grow from one sync to the next.
                if (since && updated <= *since)
                    continue;
                const Json &record = entry["record"];
                // Only these two kinds are filtered by space; notes, transactions and books go
                // back whatever spaces were asked for.
                const bool spaced = std::string(kind) == "tasks" || std::string(kind) == "categories";
                if (spaced && std::find(spaces.begin(), spaces.end(), spaceOf(record)) == spaces.end())
                    continue;
                changed.emplace_back(updated, record);
            }
        }
        // Oldest change first; being stable, the sort keeps records of one sync, which share a
        // stamp, in stored order.
        std::stable_sort(changed.begin(), changed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        Json list = Json::array();
        for (auto &[updated, record] : changed)
            list.push_back(std::move(record));
        // Set even when nothing changed, so each kind is present as an array.
        answer[kind] = std::move(list);
    }
    // The client can send this back as its next `since`; iso() keeps the milliseconds, so parseIso
    // recovers the same stamp.
    answer["serverTime"] = iso(serverTime);
    saveAndSend(response, answer);
}

} // namespace devservice
