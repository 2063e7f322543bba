#include "state/shared/space_controller.h"

#include "core/json.h"
#include "core/messages.h"
#include "data/local/local_store.h"


namespace vorela {

SpaceController::SpaceController(LocalStore &store, QObject *parent) : QObject(parent), m_store(store)
{
    m_space = parseSpace(m_store.get(QString::fromLatin1(storekeys::activeSpace)));
}

void SpaceController::select(Space space)
{
    if (space == m_space)
        return;
    m_space = space;
    emit spaceChanged();
    m_store.set(QString::fromLatin1(storekeys::activeSpace), vorela::spaceName(space).toStdString());
}

QVariantList SpaceController::options()
{
    QVariantList list;
    for (Space s : kAllSpaces) {
        list.append(QVariantMap{{QStringLiteral("name"), vorela::spaceName(s)},
                                {QStringLiteral("label"), spaceLabel(s)},
                                {QStringLiteral("shortLabel"), spaceShortLabel(s)}});
    }
    return list;
}

void SpaceController::selectByName(const QString &name)
{
    // The space stays in force for this run; the user is told that it was not kept (the store's own text).
    guarded("storing the active space", [&] { select(parseSpace(name)); });
}

} // namespace vorela

#include "moc_space_controller.cpp"
