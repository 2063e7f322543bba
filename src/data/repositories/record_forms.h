#pragma once

// Whether a record map from the service is already exactly what its kind's reader and writer would make of it
// (Task::fromJson and then Task::toJson, and so on for the other kinds). Such a map can be stored as it came,
// without being read into a record and written out again: the service sends the writer's form, so in a sync
// answer nearly every record is one.
//
// The tests are deliberately narrow. They accept only the form the writer produces (every key in the writer's
// order, each value of the kind the writer gives it, texts that the reader takes over unchanged), and answer
// false at any doubt; the caller then takes the reader and the writer, which decide as before. A true answer
// means that storing the map stores the same bytes as storing the writer's map would. Whoever changes a
// record's reader or writer changes its test here too (tst_record_forms holds each kind against both).

#include "core/json.h"

namespace vorela {

namespace recordforms {
bool task(const Json &map);
bool category(const Json &map);
bool note(const Json &map);
bool transaction(const Json &map);
bool book(const Json &map);
} // namespace recordforms

} // namespace vorela
