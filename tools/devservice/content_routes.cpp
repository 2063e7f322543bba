// The development service's content routes: the catalogue (with its ETag), the remote settings and the media lists
// and files.
#include "dev_service.h"

#include "service_parts.h"
#include "service_texts.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace devservice {

namespace {

using httplib::Request;
using httplib::Response;

// Mixes in one byte at a time, so the order of bytes counts. The unsigned product wraps modulo
// 2^64, and reading bytes as unsigned char keeps those above 127 from being sign-extended.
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

void DevService::catalog(const Request &request, Response &response)
{
    std::vector<std::string> spaces;
    // Without the parameter both spaces are served. Names are compared exactly, with no trimming,
    // and an empty parameter gives no names and so an empty array.
    std::stringstream list(request.has_param("spaces") ? request.get_param_value("spaces") : "daily,study");
    for (std::string space; std::getline(list, space, ',');)
        spaces.push_back(space);
    Json items = Json::array();
    for (const Json &item : m_state["catalog"]) {
        if (std::find(spaces.begin(), spaces.end(), spaceOf(item)) != spaces.end())
            items.push_back(item);
    }
    // Dumped once, so the tag is computed over the very bytes that are sent. Different spaces give
    // different bodies and so their own tags. Invalid UTF-8 is replaced instead of throwing.
    const std::string body = items.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Two quotes, 16 hex digits and the terminating zero take 19 bytes.
    char tag[24];
    std::snprintf(tag, sizeof tag, "\"%016llx\"", static_cast<unsigned long long>(fnv1a(body)));
    response.set_header("ETag", tag);
    // The header must equal the quoted tag exactly; a list of tags or a weak W/ tag gets the full
    // body. ETag is set beforehand, so the 304 carries it too.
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
        // Must be spelled as the constructor builds its keys, kind/id.extension, since both the
        // size below and mediaFile look the file up that way.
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
    // The lookup goes to the map filled at start-up, not to the disk.
    const std::string key = std::string(request.matches[1]) + "/" + std::string(request.matches[2]);
    const auto found = m_mediaFiles.find(key);
    if (found == m_mediaFiles.end())
        return sendError(response, 404, texts::notFound, "not_found");
    // The length test keeps the subtraction from wrapping. Whatever is not a .png is a generated
    // WAV tone.
    const bool picture = key.size() > 4 && key.compare(key.size() - 4, 4, ".png") == 0;
    response.set_content(found->second, picture ? "image/png" : "audio/wav");
}

} // namespace devservice
