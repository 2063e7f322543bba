/*
 * Shows one space of the catalog as rows: the children of the group last opened, or the search
 * hits. Data narrows in steps: setCatalog() keeps the whole catalog, rebuildView() cuts it to the
 * space, and rebuildRows() fills the rows from the query or the path. A change enters at the first
 * step it affects and runs the later ones, ending in viewChanged(), which the properties computed
 * from this state rely on.
 */
#include "state/task/catalog_picker_model.h"

#include "state/shared/services.h"
#include "state/task/task_texts.h"

namespace vorela {

CatalogPickerModel::CatalogPickerModel(QObject *parent) : QAbstractListModel(parent) {}

void CatalogPickerModel::setController(CatalogController *controller)
{
    // Without this the previous controller would go on replacing the catalog.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (!controller) {
        setCatalog({});
        return;
    }
    connect(controller, &CatalogController::stateChanged, this, [this] {
        if (m_controller)
            setCatalog(m_controller->state());
    });
    // The state already held is shown at once; the refreshed one comes through the connection
    // above, which is therefore made first.
    setCatalog(controller->state());
    controller->refresh();
}

void CatalogPickerModel::componentComplete()
{
    // A controller set before QML completes the object takes precedence over the registry's.
    if (m_controller)
        return;
    if (Services *services = Services::instance())
        setController(&services->catalog());
}

void CatalogPickerModel::setCatalog(const CatalogState &catalog)
{
    // The path is left as it is, so a refresh that lands while a group is open reloads that
    // group's children by id.
    m_all = catalog;
    rebuildView();
}

void CatalogPickerModel::setItems(const std::vector<CatalogItem> &items)
{
    setCatalog(CatalogState(QList<CatalogItem>(items.begin(), items.end())));
}

QString CatalogPickerModel::space() const
{
    return spaceName(m_space);
}

void CatalogPickerModel::setSpace(const QString &space)
{
    const Space parsed = parseSpace(space);
    if (parsed == m_space)
        return;
    m_space = parsed;
    // The opened groups belong to the space being left, so the walk starts again at the top level.
    m_path.clear();
    rebuildView();
}

void CatalogPickerModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    // Only the rows depend on the query. The path is not touched, so clearing the query returns to
    // the group that was open before the search.
    rebuildRows();
}

void CatalogPickerModel::rebuildView()
{
    m_view = m_all.forSpace(m_space);
    rebuildRows();
}

void CatalogPickerModel::rebuildRows()
{
    beginResetModel();
    if (searching())
        m_rows = m_view.search(m_query);
    else
        m_rows = m_view.childrenOf(m_path.empty() ? std::nullopt : std::optional(m_path.back().id));
    endResetModel();
    emit viewChanged();
}

int CatalogPickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CatalogPickerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const CatalogItem &item = m_rows[index.row()];
    switch (role) {
    case ItemIdRole:
        return item.id;
    case TitleRole:
        return item.title;
    case IsGroupRole:
        // Asks the same view as activate(), so a row marked as a group is one that a tap opens.
        return m_view.isGroup(item);
    case PathRole:
        // Search hits come from anywhere in the space and need their path; while browsing, the
        // breadcrumb already tells it.
        return searching() ? m_view.pathOf(item) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> CatalogPickerModel::roleNames() const
{
    return {{ItemIdRole, "itemId"}, {TitleRole, "title"}, {IsGroupRole, "isGroup"}, {PathRole, "path"}};
}

QVariantMap CatalogPickerModel::activate(int row)
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const CatalogItem item = m_rows[row];
    if (m_view.isGroup(item)) {
        // The path keeps its own copy of the group, because rebuildRows() replaces m_rows next.
        m_path.push_back(item);
        rebuildRows();
        return {};
    }
    return {{QStringLiteral("id"), item.id}, {QStringLiteral("title"), item.title}};
}

bool CatalogPickerModel::back()
{
    // Groups opened before a search stay in the path, so false does not imply that depth() is 0.
    if (m_path.empty() || searching())
        return false;
    leaveGroup();
    return true;
}

void CatalogPickerModel::leaveGroup()
{
    if (m_path.empty())
        return;
    m_path.pop_back();
    rebuildRows();
}

QString CatalogPickerModel::title() const
{
    // Unlike the breadcrumb, the title stays that of the open group during a search.
    return m_path.empty() ? VORELA_TT(catalogTitle) : m_path.back().title;
}

QString CatalogPickerModel::breadcrumb() const
{
    if (searching() || m_path.empty())
        return {};
    QStringList titles;
    for (const CatalogItem &item : m_path)
        titles << item.title;
    return titles.join(VORELA_TT(pathJoin));
}

QString CatalogPickerModel::emptyText() const
{
    if (!m_rows.empty())
        return {};
    // The test is on the space's view, so a catalog whose nodes all lie in the other space is
    // reported as missing, not as having no match.
    return m_view.items().isEmpty() ? VORELA_TT(catalogMissing) : VORELA_TT(catalogNoMatch);
}

} // namespace vorela

#include "moc_catalog_picker_model.cpp"
