#pragma once

// The catalog picker's state: the suggestion catalog of one space, walked down its tree of groups or searched.
// The rows are the children of the last opened group (the top level at first), or, while the query is not
// blank, the suggestions matching it anywhere in the space. A back request leaves the last group; at the top
// level, or while searching, it lets the page close.
//
// The catalog comes from the catalog controller (the registry's when none is given), followed as it changes; the
// model asks it for a refresh when it starts. Grouping, matching and paths are the catalog state's own.

#include "data/models/catalog_item.h"
#include "state/task/catalog_controller.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vorela {

class CatalogPickerModel : public QAbstractListModel, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString space READ space WRITE setSpace NOTIFY viewChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY viewChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY viewChanged)
    Q_PROPERTY(QString title READ title NOTIFY viewChanged)
    // The opened groups' titles, shown (and tappable to go up) while not searching; empty at the top level.
    Q_PROPERTY(QString breadcrumb READ breadcrumb NOTIFY viewChanged)
    Q_PROPERTY(int depth READ depth NOTIFY viewChanged)
    // The notice in place of an empty list, or empty when there are rows.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY viewChanged)
    Q_PROPERTY(int count READ count NOTIFY viewChanged)
public:
    enum Role { ItemIdRole = Qt::UserRole + 1, TitleRole, IsGroupRole, PathRole };
    Q_ENUM(Role)

    explicit CatalogPickerModel(QObject *parent = nullptr);

    // Follows this controller's catalog and asks it for a refresh (not waited for). Null: no catalog.
    void setController(CatalogController *controller);
    // The whole catalog (both spaces), in the order the service sent it, when no controller is followed.
    void setCatalog(const CatalogState &catalog);
    void setItems(const std::vector<CatalogItem> &items);

    void classBegin() override {}
    // Made in QML without a controller: the registry's.
    void componentComplete() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A tap on a row: a group is opened (answers an empty map); any other node is the pick, {id, title}.
    Q_INVOKABLE QVariantMap activate(int row);
    // Leaves the last opened group and answers true; false when the page may close (top level or searching).
    Q_INVOKABLE bool back();
    // The breadcrumb row: leaves the last opened group.
    Q_INVOKABLE void leaveGroup();

    QString space() const;
    void setSpace(const QString &space);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool searching() const { return !m_query.trimmed().isEmpty(); }
    QString title() const;
    QString breadcrumb() const;
    int depth() const { return int(m_path.size()); }
    QString emptyText() const;
    int count() const { return int(m_rows.size()); }

    const QList<CatalogItem> &rows() const { return m_rows; }

signals:
    void viewChanged();

private:
    void rebuildView();
    void rebuildRows();

    QPointer<CatalogController> m_controller;
    CatalogState m_all;
    Space m_space = Space::daily;
    QString m_query;
    QList<CatalogItem> m_path;
    CatalogState m_view; // the nodes of the space
    QList<CatalogItem> m_rows;
};

} // namespace vorela
