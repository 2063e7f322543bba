#pragma once

#include <QString>

namespace vorela::fonts {
inline constexpr const char *text = "Vazirmatn";
inline constexpr const char *iconsOutlined = "Material Icons Outlined";
inline constexpr const char *iconsFilled = "Material Icons";

// Loads the bundled fonts (text weights and the two icon fonts) and makes Vazirmatn the application font.
void load();
} // namespace vorela::fonts
