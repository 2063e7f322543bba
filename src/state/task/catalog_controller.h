#pragma once

#include "data/models/catalog_item.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>

#include <optional>

namespace vorela {

class ContentRepository;

// The service's tree of task suggestions as the picker browses it: groups (nodes that some node names as its
// parent) and suggestions (nodes without children), each in one space. An immutable value.
class CatalogState
{
public:
    // Parent links come from the service; a cycle in them (or a chain deeper than this) ends a path walk.
    static constexpr int maxPathDepth = 64;

    struct ByParent
    {
        QList<CatalogItem> topLevel;                 // nodes without a parent
        QHash<QString, QList<CatalogItem>> children; // by parent id
    };

    CatalogState() = default;
    explicit CatalogState(QList<CatalogItem> items);

    // Every node, in the order the service sent them.
    const QList<CatalogItem> &items() const { return m_items; }
    const ByParent &byParent() const { return m_byParent; }

    // The children of a node (none: the top level), smallest sortOrder first; empty when it has none.
    QList<CatalogItem> childrenOf(const std::optional<QString> &parentId) const;
    bool isGroup(const CatalogItem &item) const { return m_byParent.children.contains(item.id); }
    // The nodes of one space, in their order, grouped among themselves only.
    CatalogState forSpace(Space space) const;
    // The suggestions (never groups) whose title or keywords contain the query, compared normalised; in the
    // order of items(). An empty normalised query finds nothing.
    QList<CatalogItem> search(const QString &query) const;
    // The titles of the node's ancestors joined by " › ", the top-level one first and the parent last; empty for a
    // top-level node. A parent id that names no node, a node met twice, or maxPathDepth ancestors end the walk.
    QString pathOf(const CatalogItem &item) const;

    // Without white space and zero-width non-joiners, Arabic yeh and kaf written as the Persian letters.
    static QString normalize(QStringView text);
    // The nodes walked in order into their parent's list, each list then sorted by sortOrder.
    static ByParent groupByParent(const QList<CatalogItem> &items);

private:
    QList<CatalogItem> m_items;
    ByParent m_byParent;
};

// Holds the catalog state for the picker: built from the cached list, replaced by the service's list when a
// refresh succeeds. A refresh that fails (no network, an error status, a list that does not read) changes nothing.
// The first refresh is started right after construction, from the event loop.
class CatalogController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool empty READ isEmpty NOTIFY stateChanged)

public:
    explicit CatalogController(ContentRepository &content, QObject *parent = nullptr);

    const CatalogState &state() const { return m_state; }
    bool isEmpty() const { return m_state.items().isEmpty(); }

    // Completes when the answer is in force or was dropped; never fails. Of overlapping refreshes, the answer
    // of the last one started wins.
    QFuture<void> refresh();

signals:
    void stateChanged();

private:
    ContentRepository &m_content;
    CatalogState m_state;
    quint64 m_refreshes = 0; // refreshes started
    quint64 m_applied = 0;   // the one whose answer is in force
};

} // namespace vorela
