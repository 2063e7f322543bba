#pragma once

// The azan feature's user-visible texts, kept together so screens and tests use the same strings.
namespace vorela::azan_texts {

inline constexpr char16_t fajrLabel[] = u"اذان صبح";
inline constexpr char16_t dhuhrLabel[] = u"اذان ظهر";
inline constexpr char16_t maghribLabel[] = u"اذان مغرب";

} // namespace vorela::azan_texts
