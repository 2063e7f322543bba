#pragma once

// How a planner column is named on screen: its time range in Persian digits, its label with the range, and the
// icon of its icon key.

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vorela {

namespace columns {
// "۰۸:۰۰ تا ۱۲:۰۰" when both ends are given (and not empty), otherwise the empty text.
QString range(const std::optional<QString> &start, const std::optional<QString> &end);
// The range alone for a blank title; "title (range)" with the title isolated (FSI … PDI) when there is a range;
// otherwise the title alone. The title is shown cleaned (displayFileName) and trimmed.
QString label(const QString &title, const std::optional<QString> &start, const std::optional<QString> &end);

// A pictogram of the icon font: its ligature name and whether it is drawn filled (otherwise outlined).
struct Icon
{
    QString name;
    bool filled = false;
    bool operator==(const Icon &) const = default;
};
// The icon of a column's icon key, compared exactly; any other key, or none, gives the label outline.
Icon icon(const std::optional<QString> &key);
} // namespace columns

// The same for QML; an absent clock text or key is passed as an empty text or undefined.
class ColumnLabels : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString range(const QVariant &start, const QVariant &end) const;
    Q_INVOKABLE QString label(const QString &title, const QVariant &start, const QVariant &end) const;
    // {name, filled}
    Q_INVOKABLE QVariantMap icon(const QVariant &key) const;
};

} // namespace vorela
