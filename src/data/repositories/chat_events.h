#pragma once

// The assistant's streamed answers: "data:" lines, each carrying one JSON object with any of `delta` (the next
// piece of the reply), `task` with `action` (what the service did to a task) and `error`.

#include "data/models/task.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace vorela {

// The next piece of the reply, appended to what came before.
struct ChatText
{
    QString delta;
};

// What the service did to a task: "created", "deleted", or any other text for a change.
struct ChatTaskChange
{
    QString action;
    Task task;
};

// What one line of the stream says, in the order it is acted on: the delta, the task change, then the error.
struct EventLine
{
    std::optional<ChatText> text;
    std::optional<ChatTaskChange> change;
    std::optional<QString> error; // the stream fails with this message after the rest was delivered
    // The line's task (or its action) does not read: the stream fails with this after the text was delivered,
    // and there is no change.
    std::exception_ptr badChange;
};

// Reads one line (without its "\n"). A line that does not begin with "data:" says nothing. Throws FormatError
// for malformed UTF-8 anywhere in the line, and for a "data:" line whose rest is not a JSON object or whose
// `delta` is not a text; a task change that does not read is kept in `badChange`, so that the line's text
// still shows.
EventLine readEventLine(const QByteArray &line);

} // namespace vorela
