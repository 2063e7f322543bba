#pragma once

// The name of the program's JSON value type without the whole library, for headers that only pass it along.
// Code that builds or reads values includes core/json.h.
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <utility>

namespace vorela {
template<class Key, class T, class IgnoredLess, class Allocator>
struct IndexedObject;
using Json = nlohmann::basic_json<IndexedObject>;
} // namespace vorela
