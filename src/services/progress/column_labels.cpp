/*
 * Builds the id-to-label map in one pass over the categories, leaving out those that do not
 * qualify; an id that occurs twice keeps its later label.
 */
#include "services/progress/column_labels.h"

#include "core/utils/dates.h"
#include "services/progress/progress_texts.h"

namespace vorela {

ColumnLabels progressColumnLabels(std::span<const Category> categories, Space space)
{
    ColumnLabels labels;
    for (const Category &column : categories) {
        if (column.isDeleted() || column.space != space || !column.startTime || !column.endTime)
            continue;
        // Trimming only decides whether the title is blank; the label keeps the title's own
        // spaces.
        const QString title = column.title.trimmed();
        labels.insert(column.id,
            !title.isEmpty()
                ? column.title
                : toPersianDigits(*column.startTime + progress_texts::columnHoursJoiner + *column.endTime));
    }
    return labels;
}

} // namespace vorela
