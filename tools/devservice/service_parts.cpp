// The helpers service_parts.h declares, shared by the development service's routes and its assistant.
#include "service_parts.h"

#include "service_texts.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

namespace devservice {

namespace {

using httplib::Request;
using httplib::Response;

} // namespace

std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// UTC text with milliseconds: 1500 gives "1970-01-01T00:00:01.500Z". gmtime_r fills a local
// struct, so worker threads do not share a buffer as they would with gmtime.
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

// Gives two digits a byte, so 16 bytes make 32 characters. Each thread has its own device, so
// calls need no lock.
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

void sendJson(Response &response, int status, const Json &body)
{
    response.status = status;
    // With `replace`, a string that is not valid UTF-8 goes out with replacement characters; the
    // default handler would throw here.
    response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
}

void sendError(Response &response, int status, const char *message, const char *code,
               std::optional<int> waitSeconds)
{
    Json body{{"message", message}, {"code", code}};
    // The field is left out altogether when there is no wait, rather than sent as null.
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
            // Skips the escaped character, so \" does not end the string and brackets inside
            // strings are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Depth 64 passes and the 65th open bracket is refused. Arrays and objects count
            // together.
            if (++depth > maxNesting)
                return Json(Json::value_t::discarded);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    // Without exceptions, broken text also comes back as a discarded value, so callers have one
    // check for both refusals. Unbalanced brackets are left for the parser to refuse.
    return Json::parse(text, nullptr, false);
}

// Answers 400 itself when it gives nothing, so the caller has only to return. Valid JSON such as
// [1] or "a" is refused too.
std::optional<Json> objectBody(const Request &request, Response &response)
{
    Json body = parseLimited(request.body);
    if (body.is_discarded() || !body.is_object()) {
        sendError(response, 400, texts::badRequest, "bad_request");
        return std::nullopt;
    }
    return body;
}

// A missing key, a value that is not a string and an `object` that is no object all give "", so
// the caller cannot tell them from an empty text.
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

std::string originOf(const Request &request)
{
    const std::string host = request.get_header_value("Host");
    return "http://" + (host.empty() ? std::string("127.0.0.1") : host);
}

} // namespace devservice
