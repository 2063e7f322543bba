/*
 * Declares the small helpers for time, ids, JSON and requests, and holds the table of media items.
 * A request body passes through objectBody, which parses it with parseLimited and answers a bad
 * one through sendError, itself built on sendJson. The helpers keep no state between requests that
 * a caller must manage.
 */
#pragma once

// What the development service's files share: the clock, ids, JSON answers, reading a request and the media it
// serves. Private to tools/devservice.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace httplib {
// Forward declarations are enough for references, so including this header does not pull in
// httplib.h.
struct Request;
struct Response;
} // namespace httplib

namespace devservice {

using Json = nlohmann::ordered_json;

std::int64_t nowMs();
std::string iso(std::int64_t ms);
std::string randomHex(int bytes);

void sendJson(httplib::Response &response, int status, const Json &body);
void sendError(httplib::Response &response, int status, const char *message, const char *code,
               std::optional<int> waitSeconds = std::nullopt);

Json parseLimited(const std::string &text);
std::optional<Json> objectBody(const httplib::Request &request, httplib::Response &response);
std::string text(const Json &object, const char *key);
std::string spaceOf(const Json &record);
std::string originOf(const httplib::Request &request);

// Entries with extension "wav" carry a frequency and "png" ones two 0xRRGGBB colours; the fields
// that do not apply are 0.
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

// `inline` gives the including files one shared table.
inline const MediaEntry kMedia[] = {
    {"backgrounds", "bg-forest", "جنگل", "png", 0, 0x0B3D2E, 0x0CA678},
    {"backgrounds", "bg-night", "شب", "png", 0, 0x0F172A, 0x334155},
    {"sounds", "snd-bell", "زنگ", "wav", 880, 0, 0},
    {"sounds", "snd-soft", "ملایم", "wav", 440, 0, 0},
    {"azans", "azan-sample", "اذان آزمایشی", "wav", 330, 0, 0},
    {"musics", "music-calm", "آرام", "wav", 262, 0, 0},
    {"musics", "music-focus", "تمرکز", "wav", 392, 0, 0},
};

} // namespace devservice
