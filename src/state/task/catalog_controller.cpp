/*
 * Groups the catalog's nodes by parent once, answers browsing, search and path questions from that
 * value, and keeps the value current. The controller starts from the cached list; refresh() then
 * replaces the whole state when an answer arrives and emits stateChanged(). Each refresh takes a
 * numbered ticket, which decides what happens when answers arrive out of order.
 */
#include "state/task/catalog_controller.h"

#include "data/repositories/content_repository.h"

#include <QDebug>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace vorela {

// The grouping reads m_items, not the parameter, which has been moved from by then; this relies on
// m_items being declared before m_byParent.
CatalogState::CatalogState(QList<CatalogItem> items) : m_items(std::move(items)), m_byParent(groupByParent(m_items)) {}

CatalogState::ByParent CatalogState::groupByParent(const QList<CatalogItem> &items)
{
    ByParent out;
    for (const CatalogItem &item : items) {
        // A parent id that names no node in the list still gets its own entry, so such a node does
        // not rise to the top level.
        if (item.parentId)
            out.children[*item.parentId].append(item);
        else
            out.topLevel.append(item);
    }
    const auto bySortOrder = [](const CatalogItem &a, const CatalogItem &b) { return a.sortOrder < b.sortOrder; };
    // The stable sort keeps the incoming order among nodes with equal sortOrder.
    std::stable_sort(out.topLevel.begin(), out.topLevel.end(), bySortOrder);
    for (QList<CatalogItem> &list : out.children)
        std::stable_sort(list.begin(), list.end(), bySortOrder);
    return out;
}

QList<CatalogItem> CatalogState::childrenOf(const std::optional<QString> &parentId) const
{
    if (!parentId)
        return m_byParent.topLevel;
    return m_byParent.children.value(*parentId);
}

CatalogState CatalogState::forSpace(Space space) const
{
    QList<CatalogItem> kept;
    for (const CatalogItem &item : m_items) {
        if (item.space == space)
            kept.append(item);
    }
    // The new state groups the kept nodes afresh, so a node whose children all lie in another
    // space counts as a suggestion here.
    return CatalogState(std::move(kept));
}

QString CatalogState::normalize(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // With the gaps gone, a word matches whether it is written joined, spaced or with a
        // non-joiner; a match may also run across two words. Letter case is left alone.
        if (c.isSpace() || c == QChar(0x200C))
            continue;
        if (c == QChar(0x064A))
            out += QChar(0x06CC);
        else if (c == QChar(0x0643))
            out += QChar(0x06A9);
        else
            out += c;
    }
    return out;
}

QList<CatalogItem> CatalogState::search(const QString &query) const
{
    const QString needle = normalize(query);
    QList<CatalogItem> found;
    // Every text contains the empty string, so without this a blank query would list every
    // suggestion.
    if (needle.isEmpty())
        return found;
    for (const CatalogItem &item : m_items) {
        if (!isGroup(item) && (normalize(item.title).contains(needle) || normalize(item.keywords).contains(needle)))
            found.append(item);
    }
    return found;
}

QString CatalogState::pathOf(const CatalogItem &item) const
{
    QHash<QString, const CatalogItem *> byId;
    for (const CatalogItem &node : m_items)
        byId.insert(node.id, &node);
    QStringList titles;
    // Starting with the node's own id stops a cycle before it returns to the node: if a and b name
    // each other as parent, the path of a is just b's title.
    QSet<QString> seen{item.id};
    std::optional<QString> next = item.parentId;
    while (next && titles.size() < maxPathDepth && !seen.contains(*next)) {
        const CatalogItem *parent = byId.value(*next);
        if (!parent)
            break;
        seen.insert(*next);
        titles.prepend(parent->title);
        next = parent->parentId;
    }
    return titles.join(QStringLiteral(" › "));
}

// ---------------------------------------------------------------------------------------------------------------

CatalogController::CatalogController(ContentRepository &content, QObject *parent)
    : QObject(parent), m_content(content)
{
    try {
        m_state = CatalogState(m_content.cachedCatalog());
    } catch (const std::exception &e) {
        qWarning().noquote() << "The cached catalog cannot be read:" << e.what();
    }
    // The zero timer waits for the event loop, so the creator can connect to stateChanged() first.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

QFuture<void> CatalogController::refresh()
{
    const quint64 ticket = ++m_refreshes;
    // Taking the future instead of its value lets a failed fetch reach this function, where
    // result() throws; otherwise the failure would pass on to the returned future.
    return m_content.fetchCatalog().then(this, [this, ticket](QFuture<QList<CatalogItem>> answer) {
        QList<CatalogItem> items;
        try {
            items = answer.result();
        } catch (...) {
            return; // the cached or previously fetched catalog stays
        }
        // If refresh 2 answers first, m_applied is 2 and the late answer 1 is dropped. If 2 fails,
        // m_applied stays lower and answer 1 still counts.
        if (ticket < m_applied)
            return; // a refresh started later has answered already
        m_applied = ticket;
        m_state = CatalogState(std::move(items));
        emit stateChanged();
    });
}

} // namespace vorela

#include "moc_catalog_controller.cpp"
