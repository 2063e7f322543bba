#pragma once

// The current palette, one per process, which every screen reads its colours from. Swapping it notifies every
// binding at once, so the whole interface, pages under the top one included, repaints in the new palette.

#include "core/theme/palette.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace vorela {

#define VORELA_PALETTE_COLOR(name)                                                                               \
    Q_PROPERTY(QColor name READ name NOTIFY paletteChanged)                                                    \
public:                                                                                                        \
    QColor name() const { return m_palette.name; }                                                             \
                                                                                                               \
private:

class AppColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isLight READ isLight NOTIFY paletteChanged)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    // The dim behind modal dialogs and sheets: black over both palettes (stacked dims darken further).
    Q_PROPERTY(QColor dim READ dim NOTIFY paletteChanged)
    VORELA_PALETTE_COLOR(background)
    VORELA_PALETTE_COLOR(panel)
    VORELA_PALETTE_COLOR(surface)
    VORELA_PALETTE_COLOR(surfaceRaised)
    VORELA_PALETTE_COLOR(border)
    VORELA_PALETTE_COLOR(borderSoft)
    VORELA_PALETTE_COLOR(primaryDark)
    VORELA_PALETTE_COLOR(userBubble)
    VORELA_PALETTE_COLOR(primaryLight)
    VORELA_PALETTE_COLOR(primaryPale)
    VORELA_PALETTE_COLOR(text)
    VORELA_PALETTE_COLOR(textSoft)
    VORELA_PALETTE_COLOR(muted)
    VORELA_PALETTE_COLOR(muted2)
    VORELA_PALETTE_COLOR(muted3)
    VORELA_PALETTE_COLOR(muted4)
    VORELA_PALETTE_COLOR(progress)
    VORELA_PALETTE_COLOR(progressBg)
    VORELA_PALETTE_COLOR(progressText)
    VORELA_PALETTE_COLOR(failedBg)
    VORELA_PALETTE_COLOR(failedText)

public:
    // The process-wide instance; it starts with the dark palette.
    static AppColors &instance();
    static AppColors *create(QQmlEngine *, QJSEngine *);

    // Not default-constructible on purpose: QML 6.4 would make its own instance of a default-constructible
    // singleton instead of calling create().
    explicit AppColors(const AppPalette &initial, QObject *parent = nullptr);

    const AppPalette &palette() const { return m_palette; }
    bool isLight() const { return m_palette.light; }
    QColor accent() const { return fixedcolors::accent; }
    QColor secondary() const { return fixedcolors::secondary; }
    QColor danger() const { return fixedcolors::danger; }
    QColor dim() const { return m_palette.light ? QColor(0, 0, 0, 92) : QColor(0, 0, 0, 158); }

    // Makes `palette` current; true (and paletteChanged) only when it differs from the current one.
    bool setPalette(const AppPalette &palette);

signals:
    void paletteChanged();

private:
    AppPalette m_palette;
};

#undef VORELA_PALETTE_COLOR

} // namespace vorela
