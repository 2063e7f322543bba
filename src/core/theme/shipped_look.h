#pragma once

// The look the program is drawn in: the bundled fonts, Vazirmatn as the application font, and the project's
// Quick Controls style. The start-up applies it, and so does every window the tests and benchmarks show, through
// this one function, so that what they draw and time is what a user sees.

#include <QString>
#include <QStringList>

#include <functional>

class QQuickWindow;

namespace vorela::theme {

// Chooses the style and loads the fonts; once per process (later calls do nothing). Call after the application
// object is made and before the first QML engine loads. `styled`, when given, runs between the two, with the
// application font named but its files not yet loaded: a QML engine may start loading types from then on (their
// imports resolve the style) while the fonts load, as long as nothing lays out text before this returns.
void applyShippedLook(const std::function<void()> &styled = {});

// The look in effect: the Quick Controls style, the family the application font resolves to, and the bundled
// families the font database does not know.
struct LookInUse
{
    QString style;
    QString textFamily;
    QStringList missingFamilies;

    bool isShipped() const;
    // One line, e.g. "style Material, text Vazirmatn, icons Material Icons Outlined + Material Icons".
    QString describe() const;
};
LookInUse lookInUse();

// The families the visible text items of `window` are drawn in, each once, sorted; with the bundled ones and
// nothing else when the window is in the shipped look.
QStringList familiesShown(QQuickWindow *window);
// Of `families`, those that are not bundled (a fallback chosen by the system's font configuration).
QStringList foreignFamilies(const QStringList &families);

} // namespace vorela::theme
