/*
 * Turns the stored theme name into a choice, and the choice together with the desktop's dark
 * preference into the palette set on AppColors. The constructor and choose() both end in apply(),
 * the one place that sets the palette; the desktop's change signal leads there too, but only while
 * the choice is System. QML gets the object from create(), which hands out the pointer given to
 * setInstance(), so that registration has to come first.
 */
#include "state/shared/theme_controller.h"

#include "core/messages.h"
#include "core/theme/app_colors.h"
#include "core/theme/system_color_scheme.h"
#include "data/local/local_store.h"

#include <QJSEngine>

namespace vorela {

namespace {
ThemeController *s_themeController = nullptr;
} // namespace

// A stored value that is not a text (written by some other version, or damaged) reads as dark, like any
// unknown text; it must not stop the start-up.
ThemeChoice ThemeController::storedChoice(const LocalStore &store)
{
    const Json value = store.get(QString::fromLatin1(storekeys::themeChoice));
    return value.is_string() ? theme::parse(QString::fromStdString(value.get<std::string>())) : ThemeChoice::Dark;
}

ThemeController::ThemeController(LocalStore &store, SystemColorScheme &system, AppColors &colors, QObject *parent)
    : QObject(parent), m_store(store), m_system(system), m_colors(colors),
      m_choice(storedChoice(store))
{
    connect(&m_system, &SystemColorScheme::changed, this, [this] {
        if (m_choice == ThemeChoice::System)
            apply();
    });
    apply();
}

ThemeController::~ThemeController()
{
    // A controller destroyed after another one was registered must not clear the newer pointer.
    if (s_themeController == this)
        s_themeController = nullptr;
}

void ThemeController::setInstance(ThemeController *controller)
{
    s_themeController = controller;
}

ThemeController *ThemeController::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT_X(s_themeController, "ThemeController", "the start-up registers the controller before QML loads");
    // The engine did not make this object, so it must not delete it; without this call a QML
    // singleton belongs to the engine.
    QJSEngine::setObjectOwnership(s_themeController, QJSEngine::CppOwnership);
    return s_themeController;
}

QVariantList ThemeController::choices() const
{
    QVariantList list;
    for (ThemeChoice c : {ThemeChoice::Dark, ThemeChoice::Light, ThemeChoice::System})
        list.append(QVariantMap{{QStringLiteral("name"), theme::name(c)}, {QStringLiteral("label"), theme::label(c)}});
    return list;
}

void ThemeController::choose(ThemeChoice choice)
{
    // Written first: if set() throws, the member, the palette and the signal are all still
    // untouched.
    m_store.set(QString::fromLatin1(storekeys::themeChoice), theme::name(choice).toStdString());
    const bool changed = choice != m_choice;
    m_choice = choice;
    // The palette is set before the signal, so a handler of choiceChanged() already sees the new
    // colours.
    apply();
    if (changed)
        emit choiceChanged();
}

bool ThemeController::choose(const QString &name)
{
    return guarded("ThemeController.choose", [&] { choose(theme::parse(name)); });
}

void ThemeController::apply()
{
    m_colors.setPalette(theme::paletteFor(m_choice, m_system.prefersDark()));
}

} // namespace vorela

#include "moc_theme_controller.cpp"
