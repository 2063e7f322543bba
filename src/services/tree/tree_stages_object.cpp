/*
 * Turns the stage lookups into QVariantMap values that QML can read by key.
 */
#include "services/tree/tree_stages_object.h"

#include "services/tree/tree_stage.h"

namespace vorela {

namespace {

QVariantMap toMap(const TreeStage *stage)
{
    // TreeStage::after() gives a null pointer once the last stage is reached; QML then gets a map
    // without keys, which is how it can tell that no stage follows.
    if (!stage)
        return {};
    return {{QStringLiteral("index"), stage->index},
            {QStringLiteral("minPercent"), stage->minPercent},
            {QStringLiteral("name"), stage->name},
            {QStringLiteral("emoji"), stage->emoji},
            {QStringLiteral("message"), stage->message}};
}

} // namespace

QVariantMap TreeStages::of(double percent) const
{
    return toMap(&TreeStage::of(percent));
}

QVariantMap TreeStages::after(double percent) const
{
    return toMap(TreeStage::after(TreeStage::of(percent)));
}

} // namespace vorela

#include "moc_tree_stages_object.cpp"
