/*
 * Turns the stored theme setting into one of two fixed colour tables. Text goes through parse to a
 * choice, and paletteFor combines that choice with the platform's preference. The table it returns
 * is a static built on first use, so a reference to it can be kept and two calls give the same
 * object. Each switch leaves Dark to the line after it, so dark is also the fallback.
 */
#include "core/theme/palette.h"

#include "core/theme/theme_texts.h"

namespace vorela {

namespace {
QColor c(quint32 argb)
{
    // The top byte is kept as alpha, so each value needs its leading FF: 0x00030712 would be fully
    // transparent.
    return QColor::fromRgba(argb);
}
} // namespace

const AppPalette &AppPalette::dark()
{
    // Values are matched to the fields of AppPalette by position alone. A colour inserted or moved
    // there must be inserted or moved in both tables, or the ones after it shift without a compile
    // error.
    static const AppPalette p{false,       c(0xFF030712), c(0xFF070B14), c(0xFF0B1120), c(0xFF0F172A), c(0xFF1E293B),
                              c(0xFF1F2937), c(0xFF064E3B), c(0xFF065F46), c(0xFF34D399), c(0xFFA7F3D0), c(0xFFF3F4F6),
                              c(0xFFE5E7EB), c(0xFF9CA3AF), c(0xFF6B7280), c(0xFF4B5563), c(0xFF374151), c(0xFFF59E0B),
                              c(0xFF451A03), c(0xFFFDE68A), c(0xFF4C0519), c(0xFFFECDD3)};
    return p;
}

const AppPalette &AppPalette::lightPalette()
{
    static const AppPalette p{true,        c(0xFFF3F4F6), c(0xFFFFFFFF), c(0xFFFFFFFF), c(0xFFF9FAFB), c(0xFFE5E7EB),
                              c(0xFFE5E7EB), c(0xFFD1FAE5), c(0xFFD1FAE5), c(0xFF059669), c(0xFF047857), c(0xFF111827),
                              c(0xFF1F2937), c(0xFF4B5563), c(0xFF6B7280), c(0xFF9CA3AF), c(0xFFD1D5DB), c(0xFFD97706),
                              c(0xFFFEF3C7), c(0xFF92400E), c(0xFFFFE4E6), c(0xFF9F1239)};
    return p;
}

namespace theme {

ThemeChoice parse(const QString &text)
{
    if (text == QLatin1String("light"))
        return ThemeChoice::Light;
    if (text == QLatin1String("system"))
        return ThemeChoice::System;
    return ThemeChoice::Dark;
}

QString name(ThemeChoice choice)
{
    // These texts must stay equal to those parse compares with: a changed one would read back as
    // dark.
    switch (choice) {
    case ThemeChoice::Light:
        return QStringLiteral("light");
    case ThemeChoice::System:
        return QStringLiteral("system");
    case ThemeChoice::Dark:
        break;
    }
    return QStringLiteral("dark");
}

QString label(ThemeChoice choice)
{
    switch (choice) {
    case ThemeChoice::Light:
        return QString::fromUtf8(themetexts::light);
    case ThemeChoice::System:
        return QString::fromUtf8(themetexts::system);
    case ThemeChoice::Dark:
        break;
    }
    return QString::fromUtf8(themetexts::dark);
}

const AppPalette &paletteFor(ThemeChoice choice, bool systemPrefersDark)
{
    switch (choice) {
    case ThemeChoice::Light:
        return AppPalette::lightPalette();
    case ThemeChoice::System:
        return systemPrefersDark ? AppPalette::dark() : AppPalette::lightPalette();
    case ThemeChoice::Dark:
        break;
    }
    return AppPalette::dark();
}

} // namespace theme
} // namespace vorela
