#pragma once

// An entry of the daily journal: a note or a mistake of the day.

#include "core/json_fwd.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vorela {

enum class NoteKind { note, mistake };

// Only the text "mistake" gives mistake; anything else (null, other texts, other kinds) gives note.
NoteKind parseNoteKind(const Json &value);
QString noteKindName(NoteKind kind);
QString noteKindLabel(NoteKind kind);

struct Note
{
    QString id;
    NoteKind kind = NoteKind::note;
    QString date; // date key of the day the entry belongs to
    QString text;
    QDateTime writtenAt; // set once, when the entry is first written
    std::optional<QDateTime> deletedAt;

    // Only the text and the deletion can change.
    struct Changes
    {
        std::optional<QString> text = std::nullopt;
        std::optional<QDateTime> deletedAt = std::nullopt;
    };
    Note copyWith(const Changes &changes) const;

    bool isDeleted() const { return deletedAt.has_value(); }

    Json toJson() const;
    static Note fromJson(const Json &map);

    friend bool operator==(const Note &, const Note &) = default;
};

} // namespace vorela
