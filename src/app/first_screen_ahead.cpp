#include "app/first_screen_ahead.h"

#include "data/local/local_store.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace vorela {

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

FirstScreenAhead::FirstScreenAhead(QQmlEngine &engine, QQmlComponent *root, Screen screen)
    : m_engine(engine), m_screen(screen)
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
    if (m_screen == Screen::Shell) {
        loadAhead(m_engine, QStringLiteral("qrc:/Vorela/app/MainShell.qml"));
        loadAhead(m_engine, QStringLiteral("qrc:/Vorela/features/today/TodayScreen.qml"));
    } else {
        loadAhead(m_engine, QStringLiteral("qrc:/Vorela/features/auth/LoginScreen.qml"));
    }
}

} // namespace vorela
