#pragma once

// The Persian names of the theme choices, as the settings screen lists them.
namespace vorela::themetexts {
inline constexpr const char *dark = "تیره";
inline constexpr const char *light = "روشن";
inline constexpr const char *system = "خودکار";
} // namespace vorela::themetexts
