#pragma once

// The name of the program's JSON value type without the whole library, for headers that only pass it along.
// Code that builds or reads values includes core/json.h.
#include <nlohmann/json_fwd.hpp>

namespace vorela {
using Json = nlohmann::ordered_json;
} // namespace vorela
