/*
 * Lets the user walk a tree of catalog items, or search it, one space at a time. setItems keeps
 * the full list; rebuildView copies the current space's items into m_items and indexes them by
 * position, and rebuildRows then fills m_rows from either the search or the group at the end of
 * m_path. The indexes hold positions in m_items, so they are valid only until that list changes
 * and must be rebuilt with it. Opening or leaving a group and typing a query change just the rows.
 */
#include "state/catalog_picker_model.h"

#include "state/task_texts.h"

#include <QSet>

#include <algorithm>

namespace vorela {

CatalogPickerModel::CatalogPickerModel(QObject *parent) : QAbstractListModel(parent)
{
    // CATALOG FEED: the catalog controller hands its items here (setItems, again on every change) and is asked to refresh.
}

// Gives the form in which titles, keywords and queries are compared, not one to show. Letter case
// is kept.
QString CatalogPickerModel::normalize(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Spaces and the zero-width non-joiner are dropped, so a compound word matches whether it
        // is typed joined, spaced or with the non-joiner.
        if (c.isSpace() || c == QChar(0x200C))
            continue;
        // Arabic yeh and kaf become the Persian letters, since keyboards differ in which they send
        // and the two look nearly alike.
        if (c == QChar(0x064A))
            c = QChar(0x06CC);
        else if (c == QChar(0x0643))
            c = QChar(0x06A9);
        out.append(c);
    }
    return out;
}

// The open path and the query are kept, so a refreshed catalog does not throw the user back to the
// top.
void CatalogPickerModel::setItems(std::vector<CatalogItem> items)
{
    m_all = std::move(items);
    rebuildView();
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
    // The open groups belong to the old space. They must go before the rebuild, which reads the
    // last of them to choose the rows.
    m_path.clear();
    rebuildView();
}

void CatalogPickerModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    rebuildRows();
}

void CatalogPickerModel::rebuildView()
{
    m_items.clear();
    m_byId.clear();
    m_children.clear();
    m_top.clear();
    for (const CatalogItem &item : m_all) {
        if (item.space == m_space)
            m_items.push_back(item);
    }
    for (qsizetype i = 0; i < qsizetype(m_items.size()); ++i) {
        const CatalogItem &item = m_items[size_t(i)];
        // With duplicate ids the first item is the one found by id, though each of them is still
        // listed under its parent.
        if (!m_byId.contains(item.id))
            m_byId.insert(item.id, i);
        if (item.parentId)
            m_children[*item.parentId].push_back(i);
        else
            m_top.push_back(i);
    }
    const auto bySortOrder = [this](qsizetype a, qsizetype b) {
        return m_items[size_t(a)].sortOrder < m_items[size_t(b)].sortOrder;
    };
    // Stable, so items with equal sortOrder keep the order of the feed: A(2), B(1), C(1) becomes
    // B, C, A.
    std::stable_sort(m_top.begin(), m_top.end(), bySortOrder);
    for (auto &children : m_children)
        std::stable_sort(children.begin(), children.end(), bySortOrder);
    rebuildRows();
}

// No parent id means the top level; an id without children gives an empty list.
std::vector<CatalogItem> CatalogPickerModel::childrenOf(const std::optional<QString> &parentId) const
{
    std::vector<CatalogItem> out;
    const std::vector<qsizetype> *indices = &m_top;
    if (parentId) {
        const auto found = m_children.constFind(*parentId);
        if (found == m_children.cend())
            return out;
        indices = &*found;
    }
    out.reserve(indices->size());
    for (qsizetype i : *indices)
        out.push_back(m_items[size_t(i)]);
    return out;
}

// Being a group follows from having a child in the current space, not from a flag on the item. An
// item without children there counts as a choice.
bool CatalogPickerModel::isGroup(const CatalogItem &item) const
{
    return m_children.contains(item.id);
}

// Covers the whole space, whichever group is open, and returns matches in feed order, not by
// sortOrder. Groups are left out because only a leaf can be picked.
std::vector<CatalogItem> CatalogPickerModel::search(const QString &query) const
{
    std::vector<CatalogItem> out;
    const QString needle = normalize(query);
    // Every string contains the empty one, so a query of blanks would otherwise match every leaf.
    if (needle.isEmpty())
        return out;
    for (const CatalogItem &item : m_items) {
        if (isGroup(item))
            continue;
        if (normalize(item.title).contains(needle) || normalize(item.keywords).contains(needle))
            out.push_back(item);
    }
    return out;
}

// Walks from the parent upwards and prepends each title, so the outermost group comes first and
// the item's own title is left out.
QString CatalogPickerModel::pathOf(const CatalogItem &item) const
{
    QStringList titles;
    QSet<QString> seen{item.id}; // parent links that loop end the walk
    std::optional<QString> parent = item.parentId;
    while (parent && !seen.contains(*parent)) {
        const auto found = m_byId.constFind(*parent);
        if (found == m_byId.cend())
            break;
        seen.insert(*parent);
        const CatalogItem &node = m_items[size_t(*found)];
        titles.prepend(node.title);
        parent = node.parentId;
    }
    return titles.join(VORELA_TT(pathJoin));
}

void CatalogPickerModel::rebuildRows()
{
    beginResetModel();
    if (searching())
        m_rows = search(m_query);
    else
        m_rows = childrenOf(m_path.empty() ? std::nullopt : std::optional(m_path.back().id));
    endResetModel();
    emit viewChanged();
}

int CatalogPickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CatalogPickerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= m_rows.size())
        return {};
    const CatalogItem &item = m_rows[size_t(index.row())];
    switch (role) {
    case ItemIdRole:
        return item.id;
    case TitleRole:
        return item.title;
    case IsGroupRole:
        return isGroup(item);
    case PathRole:
        // While browsing, all rows share the open group's path, so it is given only for search
        // results.
        return searching() ? pathOf(item) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> CatalogPickerModel::roleNames() const
{
    return {{ItemIdRole, "itemId"}, {TitleRole, "title"}, {IsGroupRole, "isGroup"}, {PathRole, "path"}};
}

// A leaf returns its id and title. An empty map means nothing was picked: the row was out of
// range, or it was a group, which is now open.
QVariantMap CatalogPickerModel::activate(int row)
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return {};
    const CatalogItem item = m_rows[size_t(row)];
    if (isGroup(item)) {
        m_path.push_back(item);
        rebuildRows();
        return {};
    }
    return {{QStringLiteral("id"), item.id}, {QStringLiteral("title"), item.title}};
}

bool CatalogPickerModel::back()
{
    // A search leaves m_path untouched, so ending it returns to the group that was open before.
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
    // Tells a space with no items at all from one where the current view just came out empty.
    return m_items.empty() ? VORELA_TT(catalogMissing) : VORELA_TT(catalogNoMatch);
}

} // namespace vorela
