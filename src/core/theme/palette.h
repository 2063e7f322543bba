#pragma once

// The two colour palettes and the user's theme choice among dark, light and following the system.

#include <QColor>
#include <QString>

#include <optional>

namespace vorela {

struct AppPalette
{
    bool light = false;
    QColor background, panel, surface, surfaceRaised, border, borderSoft, primaryDark, userBubble, primaryLight,
        primaryPale, text, textSoft, muted, muted2, muted3, muted4, progress, progressBg, progressText, failedBg,
        failedText;

    bool operator==(const AppPalette &other) const = default;

    static const AppPalette &dark();
    static const AppPalette &lightPalette();
};

// Colours that do not change with the palette.
namespace fixedcolors {
inline const QColor accent = QColor::fromRgba(0xFF0CA678);
inline const QColor secondary = QColor::fromRgba(0xFF059669);
inline const QColor danger = QColor::fromRgba(0xFFEF4444);
} // namespace fixedcolors

enum class ThemeChoice { Dark, Light, System };

namespace theme {
// The choice whose stored name equals `text`; dark for anything else (absent, empty, other case).
ThemeChoice parse(const QString &text);
inline ThemeChoice parse(const std::optional<QString> &text) { return text ? parse(*text) : ThemeChoice::Dark; }
// The stored form: "dark", "light", "system".
QString name(ThemeChoice choice);
QString label(ThemeChoice choice);
// The palette of a choice; for System, the light palette exactly when the platform does not prefer dark.
const AppPalette &paletteFor(ThemeChoice choice, bool systemPrefersDark);
} // namespace theme

} // namespace vorela
