#include "core/theme/app_colors.h"

#include "core/theme/keyboard_focus.h"
#include "core/theme/popup_wheel.h"
#include "core/theme/quick_style.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace vorela {

AppColors &AppColors::instance()
{
    static AppColors colors(AppPalette::dark());
    return colors;
}

AppColors *AppColors::create(QQmlEngine *engine, QJSEngine *)
{
    AppColors *colors = &instance();
    QJSEngine::setObjectOwnership(colors, QJSEngine::CppOwnership);
    // Every engine that shows a screen reaches this first: give it the project's shared tool tip, once the
    // type loading under way is done (the tool tip is made from QML itself).
    if (engine)
        QMetaObject::invokeMethod(engine, [engine] { theme::useProjectToolTip(engine); }, Qt::QueuedConnection);
    // And the mouse wheel reaches a popup standing over a modal one.
    theme::PopupWheelRelay::install();
    // And the keyboard's focus is followed (frames, scrolling, Enter on buttons) in every window.
    theme::KeyboardFocus::instance();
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

#include "moc_app_colors.cpp"
