/*
 * Reads a chat message from JSON, refusing it unless role and content are both texts.
 */
#include "data/models/chat_message.h"

#include "data/models/json_fields.h"

namespace vorela {

ChatMessage ChatMessage::fromJson(const Json &map)
{
    const FieldReader in(map, "ChatMessage");
    return {in.requiredText("role"), in.requiredText("content")};
}

} // namespace vorela
