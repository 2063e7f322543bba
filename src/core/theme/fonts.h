#pragma once

#include <QString>

namespace vorela::fonts {
inline constexpr const char *text = "Vazirmatn";
inline constexpr const char *iconsOutlined = "Material Icons Outlined";
inline constexpr const char *iconsFilled = "Material Icons";

// Loads the bundled fonts (text weights and the two icon fonts) and makes Vazirmatn the application font.
void load();
// Only names Vazirmatn (14 px) the application font, ahead of load(): whatever reads the application font from
// now on (a style's theme as its imports resolve) takes that family, and the file it names follows with load().
void nameApplicationFont();
} // namespace vorela::fonts
