// The development service's assistant routes: the history, the chat and the progress report, streamed as "data:"
// lines.
#include "dev_service.h"

#include "assistant_replies.h"
#include "service_parts.h"
#include "service_texts.h"

#include <httplib.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace devservice {

namespace {

using httplib::Request;
using httplib::Response;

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
