/*
 * Reads and writes journal entries as JSON and derives edited copies from them. The kind is
 * lenient on reading, falling back to a note, while the id, day, text and writing time are
 * required of the FieldReader.
 */
#include "data/models/note.h"

#include "data/models/json_fields.h"
#include "data/models/models_texts.h"

namespace vorela {

NoteKind parseNoteKind(const Json &value)
{
    // The type test must come first: get_ref throws on a value that is not a string.
    return value.is_string() && value.get_ref<const std::string &>() == "mistake" ? NoteKind::mistake : NoteKind::note;
}

QString noteKindName(NoteKind kind) { return kind == NoteKind::mistake ? QStringLiteral("mistake") : QStringLiteral("note"); }

QString noteKindLabel(NoteKind kind)
{
    return kind == NoteKind::mistake ? texts::noteKindMistakeLabel : texts::noteKindNoteLabel;
}

Note Note::copyWith(const Changes &c) const
{
    // Starting from a full copy carries over the id, kind, date and writtenAt, which Changes
    // cannot name.
    Note out = *this;
    if (c.text)
        out.text = *c.text;
    // The optional is copied whole, so a copy can set a deletion time but an absent one leaves the
    // old time standing.
    if (c.deletedAt)
        out.deletedAt = c.deletedAt;
    return out;
}

Json Note::toJson() const
{
    Json map = Json::object();
    map["id"] = vorela::toJson(id);
    map["kind"] = vorela::toJson(noteKindName(kind));
    map["date"] = vorela::toJson(date);
    map["text"] = vorela::toJson(text);
    map["writtenAt"] = toJsonUtc(writtenAt);
    map["deletedAt"] = toJsonUtc(deletedAt);
    return map;
}

Note Note::fromJson(const Json &map)
{
    const FieldReader in(map, "Note");
    Note out;
    out.id = in.requiredText("id");
    if (const Json *kind = in.find("kind"))
        out.kind = parseNoteKind(*kind);
    out.date = in.requiredDateKey("date");
    out.text = in.requiredText("text");
    out.writtenAt = in.requiredDateTime("writtenAt");
    out.deletedAt = in.optionalDateTime("deletedAt");
    return out;
}

} // namespace vorela
