/*
 * Turns one line of the assistant's stream into an EventLine. The UTF-8 check covers the whole
 * line before its prefix is looked at; the JSON object is then read member by member. A bad delta
 * throws at once, while a bad task is stored beside the text already read.
 */
#include "data/repositories/chat_events.h"
#include "core/json_parse.h"

#include "core/json.h"
#include "data/models/json_fields.h"

#include <QStringDecoder>

namespace vorela {

EventLine readEventLine(const QByteArray &line)
{
    // Stateless makes a character cut off at the line's end an error, instead of holding its bytes
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = decoder.decode(line); // converting is what decodes
    if (decoder.hasError())
        throw FormatError(QStringLiteral("A streamed line is not valid UTF-8"));

    EventLine out;
    if (!line.startsWith("data:"))
        return out;
    const QByteArray rest = line.mid(5);
    JsonLimits limits;
    limits.repairServiceText = true;
    const Json event = parseBoundedJson(rest, limits);
    if (event.is_discarded() || !event.is_object())
        throw FormatError(QStringLiteral("A \"data:\" line does not hold a JSON object"));

    const FieldReader in(event, "stream event");
    if (const Json *delta = in.find("delta")) {
        if (!delta->is_string())
            in.refuse("delta", "not a text");
        out.text = ChatText{jsonText(*delta)};
    }
    if (const Json *task = in.find("task")) {
        try {
            out.change = ChatTaskChange{in.requiredText("action"), Task::fromJson(*task)};
        } catch (const std::exception &) {
            out.badChange = std::current_exception();
        }
    }
    if (const Json *error = in.find("error")) {
        // An error that is not text is shown as its JSON, so {"n":5} becomes that same text.
        out.error = error->is_string()
            ? jsonText(*error)
            : QString::fromStdString(error->dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    return out;
}

} // namespace vorela
