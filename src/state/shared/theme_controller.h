#pragma once

// The user's theme choice: read from `theme_choice`, changed by the settings screen, and turned into the
// current palette, following the desktop's dark mode live while the choice is "system".

#include "core/theme/palette.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace vorela {

class AppColors;
class LocalStore;
class SystemColorScheme;

class ThemeController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The stored name of the current choice: "dark", "light" or "system".
    Q_PROPERTY(QString choice READ choiceName NOTIFY choiceChanged)
    // Every choice in order, as maps {name, label}.
    Q_PROPERTY(QVariantList choices READ choices CONSTANT)

public:
    // Reads the stored choice and makes its palette current at once (before the first frame).
    ThemeController(LocalStore &store, SystemColorScheme &system, AppColors &colors, QObject *parent = nullptr);
    ~ThemeController() override;

    // The instance QML sees; the start-up registers the one it made before the interface loads.
    static void setInstance(ThemeController *controller);
    static ThemeController *create(QQmlEngine *, QJSEngine *);

    // The choice stored under theme_choice; a value that is not one of the names reads as dark.
    static ThemeChoice storedChoice(const LocalStore &store);

    ThemeChoice choice() const { return m_choice; }
    QString choiceName() const { return theme::name(m_choice); }
    QVariantList choices() const;

    // Stores the choice and then makes it current; a failed write changes nothing and throws.
    void choose(ThemeChoice choice);
    // For QML: the same, with failures reported in a message; false when it did not happen.
    Q_INVOKABLE bool choose(const QString &name);

signals:
    void choiceChanged();

private:
    void apply();

    LocalStore &m_store;
    SystemColorScheme &m_system;
    AppColors &m_colors;
    ThemeChoice m_choice;
};

} // namespace vorela
