#pragma once

// One message of the assistant's chat history.

#include "core/json_fwd.h"

#include <QString>

namespace vorela {

struct ChatMessage
{
    QString role; // "user" or "assistant"
    QString content;

    bool isUser() const { return role == QLatin1String("user"); }

    static ChatMessage fromJson(const Json &map);

    friend bool operator==(const ChatMessage &, const ChatMessage &) = default;
};

} // namespace vorela
