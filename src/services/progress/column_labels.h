#pragma once

// The names under which the progress statistics show planner columns.

#include "data/models/category.h"
#include "data/models/space.h"

#include <QHash>
#include <QString>
#include <span>

namespace vorela {

// Column id to the label shown for it. Only the columns in the map take part in the by-column remarks and rows.
using ColumnLabels = QHash<QString, QString>;

// The live columns of the space that have both a start and an end time: each labelled by its title when that is
// not blank, otherwise by its hours ("۰۸:۰۰ تا ۱۲:۰۰").
ColumnLabels progressColumnLabels(std::span<const Category> categories, Space space);

} // namespace vorela
