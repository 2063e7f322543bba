#pragma once

// The development service's assistant: a few Persian sentence forms it understands and the planner changes they
// make. Pure logic over the account's task records; the chat handler stores the changes and streams the reply.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace devservice {

using Json = nlohmann::ordered_json;

struct Moment
{
    std::string today;   // "yyyy-MM-dd", local
    std::string tomorrow;
    int todayWeekday = 0; // Saturday 0 .. Friday 6
    int minutes = 0;      // local minutes since midnight
};
Moment localMoment();

// One piece of the reply, in order: text, a task change (the record as it will be stored), or how a test
// stream breaks.
struct ReplyStep
{
    enum class Kind { text, change, malformed, error, cut };
    Kind kind = Kind::text;
    std::string text;   // the delta, the error's message, the half line sent before the cut, or a malformed line
    std::string action; // for a change: "created", "updated" or "deleted"
    Json task;          // for a change
};

// What the assistant answers to `message` in `space` ("daily" or "study"), given the account's task records
// (id -> {record, updatedAt}). The changes' records carry fresh ids for new tasks.
std::vector<ReplyStep> assistantReply(const std::string &message, const std::string &space, const Json &tasks,
                                      const Moment &now);

// The reply's text as the history keeps it.
std::string replyText(const std::vector<ReplyStep> &steps);

} // namespace devservice
