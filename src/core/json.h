#pragma once

// The one JSON-like value type of the program: keeps the order of map entries as written and keeps integers
// and floating-point numbers apart, which the box files and the service's records both rely on.
#include <nlohmann/json.hpp>

namespace vorela {
using Json = nlohmann::ordered_json;
} // namespace vorela
