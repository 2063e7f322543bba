#pragma once

// The words around a column's time range.
namespace vorela::columntexts {
inline constexpr const char *rangeJoin = " تا ";
} // namespace vorela::columntexts
