#include "core/theme/app_colors.h"

#include <QJSEngine>

namespace vorela {

AppColors &AppColors::instance()
{
    static AppColors colors(AppPalette::dark());
    return colors;
}

AppColors *AppColors::create(QQmlEngine *, QJSEngine *)
{
    AppColors *colors = &instance();
    QJSEngine::setObjectOwnership(colors, QJSEngine::CppOwnership);
    return colors;
}

AppColors::AppColors(const AppPalette &initial, QObject *parent) : QObject(parent), m_palette(initial) {}

bool AppColors::setPalette(const AppPalette &palette)
{
    if (palette == m_palette)
        return false;
    m_palette = palette;
    emit paletteChanged();
    return true;
}

} // namespace vorela
