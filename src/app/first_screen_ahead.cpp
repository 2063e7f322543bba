#include "app/first_screen_ahead.h"

#include "core/theme/fonts.h"
#include "data/local/local_store.h"

#include <QFont>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTextLayout>

#include <algorithm>

namespace vorela {

namespace {

using FontUse = FirstScreenAhead::FontUse;

constexpr FontUse kShellFonts[] = {
    {fonts::text, 12, QFont::Normal},
    {fonts::text, 13, QFont::Normal},
    {fonts::text, 13, QFont::Bold},
    {fonts::text, 14, QFont::Normal},
    {fonts::text, 14, QFont::Bold},
    {fonts::text, 16, QFont::Bold},
    {fonts::text, 19, QFont::Bold},
    // The greeting ends in an emoji: the system font that draws it is found and made with the title's.
    {fonts::text, 20, QFont::Bold, "س 🌿"},
    {fonts::iconsFilled, 22, QFont::Normal},
    {fonts::iconsOutlined, 16, QFont::Normal},
    {fonts::iconsOutlined, 22, QFont::Normal},
    {fonts::iconsOutlined, 48, QFont::Normal},
};

} // namespace

void dropUrlInterceptors(QQmlEngine &engine)
{
    for (QQmlAbstractUrlInterceptor *interceptor : engine.urlInterceptors())
        engine.removeUrlInterceptor(interceptor);
}

QQmlComponent *loadAhead(QQmlEngine &engine, const QString &address)
{
    return new QQmlComponent(&engine, QUrl(address), QQmlComponent::Asynchronous, &engine);
}

FirstScreenAhead::Screen FirstScreenAhead::likely(const LocalStore &store)
{
    const Json welcomed = store.get(QString::fromLatin1(storekeys::welcomeDone));
    const bool seenWelcome = welcomed.is_boolean() && welcomed.get<bool>();
    return seenWelcome && store.get(QString::fromLatin1(storekeys::profile)).is_object() ? Screen::Shell
                                                                                         : Screen::SignIn;
}

bool FirstScreenAhead::likelyTaskRows(const LocalStore &store)
{
    return store.boxFor(RecordBox::Tasks).size() > 0;
}

QStringList FirstScreenAhead::filesOf(Screen screen, bool taskRows)
{
    if (screen == Screen::SignIn)
        return {QStringLiteral("qrc:/Vorela/features/auth/LoginScreen.qml")};
    QStringList files{QStringLiteral("qrc:/Vorela/app/MainShell.qml"),
                      QStringLiteral("qrc:/Vorela/features/today/TodayScreen.qml")};
    if (taskRows) // made by address for each task row of the day
        files.append(QStringLiteral("qrc:/Vorela/features/task/TaskTile.qml"));
    return files;
}

std::span<const FontUse> FirstScreenAhead::fontsOf(Screen screen)
{
    if (screen == Screen::Shell)
        return kShellFonts;
    return {};
}

FirstScreenAhead::FirstScreenAhead(QQmlEngine &engine, QQmlComponent *root, Screen screen, bool taskRows)
    : m_engine(engine), m_screen(screen), m_taskRows(taskRows)
{
    // Not before the root's types are in: the root would wait for these as well.
    if (root && root->isLoading())
        m_rootLoaded = QObject::connect(root, &QQmlComponent::statusChanged, root, [this] { loadTypes(); });
    else
        loadTypes();
}

FirstScreenAhead::~FirstScreenAhead()
{
    // A start-up that fails before the engine goes may still run an event loop (its message box).
    QObject::disconnect(m_rootLoaded);
}

void FirstScreenAhead::loadTypes()
{
    if (m_typesLoading)
        return;
    m_typesLoading = true;
    QObject::disconnect(m_rootLoaded);
    // The root's types are in and nothing else is loading yet: the engine's loader thread is idle. The
    // application engine added its file selector as it started loading the root.
    dropUrlInterceptors(m_engine);
    for (const QString &file : filesOf(m_screen, m_taskRows))
        m_ahead.append(loadAhead(m_engine, file));
}

bool FirstScreenAhead::typesLoaded() const
{
    if (!m_typesLoading)
        return false;
    return std::none_of(m_ahead.cbegin(), m_ahead.cend(),
                        [](const QPointer<QQmlComponent> &ahead) { return ahead && ahead->isLoading(); });
}

void FirstScreenAhead::prepareFonts() const
{
    // A letter or two is enough: the font, once made, serves every script of its family. The glyphs the screen
    // shows are still loaded by its own first layout.
    for (const FontUse &use : fontsOf(m_screen)) {
        QFont font(QString::fromLatin1(use.family));
        font.setPixelSize(use.pixelSize);
        font.setWeight(QFont::Weight(use.weight));
        const bool text = QLatin1String(use.family) == QLatin1String(fonts::text);
        QTextLayout layout(*use.sample ? QString::fromUtf8(use.sample) : text ? QStringLiteral("س۱") : QStringLiteral("a"),
                           font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
    }
}

} // namespace vorela
