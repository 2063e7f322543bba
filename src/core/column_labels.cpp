/*
 * Turns a planner column's stored times, title and icon key into what is drawn. The free functions
 * in columns do the work on optional texts, and the ColumnLabels methods only convert QVariants
 * from QML and pass them on. A label is built from the range, so an incomplete range leaves the
 * title alone.
 */
#include "core/column_labels.h"

#include "core/column_texts.h"
#include "core/display_text.h"
#include "core/utils/dates.h"

#include <array>
#include <utility>

namespace vorela {

namespace {

// Undefined and null become no value, while an empty text stays present but empty; range() treats
// the two alike.
std::optional<QString> optionalText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

namespace columns {

QString range(const std::optional<QString> &start, const std::optional<QString> &end)
{
    if (!start || !end || start->isEmpty() || end->isEmpty())
        return {};
    return toPersianDigits(*start) + QString::fromUtf8(columntexts::rangeJoin) + toPersianDigits(*end);
}

QString label(const QString &title, const std::optional<QString> &start, const std::optional<QString> &end)
{
    const QString r = range(start, end);
    // Trimming follows the cleaning because dropping a control character at an edge can expose a
    // space behind it.
    const QString shown = displayFileName(title).trimmed();
    if (shown.isEmpty())
        return r;
    if (r.isEmpty())
        return shown;
    // The title is an isolate of its own: a Latin title ("Gym") cannot make the line left to right, so the
    // range reads from its start on the right to its end on the left whatever the title's script.
    return isolated(shown) + QStringLiteral(" (") + r + QStringLiteral(")");
}

Icon icon(const std::optional<QString> &key)
{
    static const std::array<std::pair<const char *, Icon>, 9> table{{
        {"spa", {QStringLiteral("spa"), false}},
        {"fact_check", {QStringLiteral("fact_check"), false}},
        {"home", {QStringLiteral("home"), false}},
        {"mosque", {QStringLiteral("mosque"), false}},
        {"school", {QStringLiteral("school"), false}},
        {"self_improvement", {QStringLiteral("self_improvement"), true}},
        {"workspace_premium", {QStringLiteral("workspace_premium"), false}},
        {"celebration", {QStringLiteral("celebration"), false}},
        {"edit_note", {QStringLiteral("edit_note"), true}},
    }};
    if (key) {
        for (const auto &[k, ic] : table) {
            // The comparison is case-sensitive, so "Home" matches nothing here and ends at the
            // fallback below.
            if (*key == QLatin1String(k))
                return ic;
        }
    }
    return {QStringLiteral("label"), false};
}

} // namespace columns

QString ColumnLabels::range(const QVariant &start, const QVariant &end) const
{
    return columns::range(optionalText(start), optionalText(end));
}

QString ColumnLabels::label(const QString &title, const QVariant &start, const QVariant &end) const
{
    return columns::label(title, optionalText(start), optionalText(end));
}

QVariantMap ColumnLabels::icon(const QVariant &key) const
{
    const columns::Icon ic = columns::icon(optionalText(key));
    // Icon is a plain struct without properties that QML could read, so its fields travel as map
    // entries.
    return {{QStringLiteral("name"), ic.name}, {QStringLiteral("filled"), ic.filled}};
}

} // namespace vorela

#include "moc_column_labels.cpp"
