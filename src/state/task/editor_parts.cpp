/*
 * Computes the day tiles, minutes tiles, picker texts and scroll offsets that the task editor
 * shows. The work is done in the editorparts functions, which keep no state and take their input,
 * today's date included, as arguments. The EditorParts methods look up the date, convert QML lists
 * to integers, call those functions and pack the results into maps, so a new tile field reaches
 * QML only when it is added to the map as well.
 */
#include "state/task/editor_parts.h"

#include "core/clock.h"
#include "core/utils/dates.h"
#include "state/shared/services.h"
#include "state/task/task_texts.h"

#include <algorithm>

namespace vorela {

namespace editorparts {

std::vector<DayTile> dayTiles(const QString &selectedKey, QDate today)
{
    // The strip starts today, or at the chosen day if that is earlier, so a past choice stays
    // visible: chosen three days ago, the 30 tiles run from then to 26 days ahead. A key that does
    // not parse starts it today.
    QDate first = today;
    if (const auto chosen = parseDateKey(selectedKey); chosen && *chosen < today)
        first = *chosen;
    std::vector<DayTile> tiles;
    tiles.reserve(30);
    for (int i = 0; i < 30; ++i) {
        const QDate day = first.addDays(i);
        DayTile tile;
        tile.key = dateKey(day);
        tile.label = jalaliDayMonth(day);
        tile.sublabel = day == today ? VORELA_TT(today) : iranWeekdayName(iranWeekday(day));
        // A chosen day beyond the last tile leaves no tile selected, and selectedIndex() then
        // answers -1.
        tile.selected = tile.key == selectedKey;
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

QString shortMinutes(int minutes)
{
    // Only hours with minutes left over take the short form: 90 gives 1:30 and 65 gives 1:05, with
    // the zero added by hand. 45 and 120 go to the ordinary label.
    if (minutes >= 60 && minutes % 60 != 0) {
        const int rest = minutes % 60;
        return toPersianDigits(QString::number(minutes / 60) + QLatin1Char(':')
                               + (rest < 10 ? QStringLiteral("0") : QString()) + QString::number(rest));
    }
    return minutesBeforeLabel(minutes);
}

std::vector<MinutesTile> minutesTiles(const QList<int> &options, int value)
{
    std::vector<MinutesTile> tiles;
    tiles.reserve(size_t(options.size()) + 1);
    for (int m : options) {
        MinutesTile tile;
        tile.minutes = m;
        tile.label = minutesBeforeLabel(m);
        tile.sublabel = m == 0 ? VORELA_TT(atStart) : VORELA_TT(beforeStart);
        tile.selected = m == value;
        tiles.push_back(std::move(tile));
    }
    MinutesTile last;
    last.custom = true;
    // A value that is not among the options is shown on the custom tile, so there is always a
    // selected tile. With options 0, 10 and 30 and a value of 90, this tile reads 1:30.
    if (!options.contains(value)) {
        last.minutes = value;
        last.label = shortMinutes(value);
        // The same test as in shortMinutes(), so the line below speaks of hours exactly when the
        // label has the hour form; the two must change together.
        last.sublabel = value >= 60 && value % 60 != 0 ? VORELA_TT(hoursBefore) : VORELA_TT(customMinutesSet);
        last.selected = true;
    } else {
        last.label = VORELA_TT(customMinutes);
        last.sublabel = VORELA_TT(customMinutesHint);
    }
    tiles.push_back(std::move(last));
    return tiles;
}

int customSheetStart(const QList<int> &options, int value)
{
    // An offered value has its own tile, so the sheet opens at its default; a custom value opens
    // where it was set.
    return options.contains(value) ? customSheetDefault : value;
}

int sheetStart(int minutes)
{
    return std::clamp(minutes, 1, sheetMaxMinutes);
}

int sheetTotal(int hours, int minutes)
{
    // Zero is kept, unlike in sheetStart(), since both wheels can stand at 0; sheetLine() then
    // marks it invalid if the minimum is higher. The wheels reach 24 hours and 59 minutes, 1499 in
    // all, hence the upper limit.
    return std::clamp(hours * 60 + minutes, 0, sheetMaxMinutes);
}

SheetLine sheetLine(int total, int minMinutes)
{
    if (total >= minMinutes)
        return {minutesBeforeLabel(total) + VORELA_TT(minutesSheetBefore), true};
    return {VORELA_TT(minutesSheetMinimum) + minutesBeforeLabel(minMinutes), false};
}

QStringList sheetHourItems()
{
    QStringList items;
    // Hour 24 is included, which makes 25 items; each item's index equals its hour.
    for (int i = 0; i <= 24; ++i)
        items << toPersianDigits(QString::number(i)) + VORELA_TT(hourSuffix);
    return items;
}

QStringList sheetMinuteItems()
{
    QStringList items;
    for (int i = 0; i < 60; ++i)
        items << toPersianDigits(QString::number(i)) + VORELA_TT(minuteSuffix);
    return items;
}

namespace {
QStringList twoDigitItems(int count)
{
    QStringList items;
    // Padded before the digits are converted, so 7 becomes 07 and then Persian digits; the index
    // equals the value.
    for (int i = 0; i < count; ++i)
        items << toPersianDigits(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    return items;
}
} // namespace

QStringList clockHourItems()
{
    return twoDigitItems(24);
}

QStringList clockMinuteItems()
{
    return twoDigitItems(60);
}

std::optional<double> revealOffset(int index, double itemWidth, double viewportWidth, double contentWidth)
{
    if (index < 0)
        return std::nullopt;
    // Centres the item: its left edge less half of the width the viewport has to spare. For item
    // 0, 100 wide in a viewport of 300, this gives -100, which the clamp turns into 0.
    const double target = index * (itemWidth + carouselGap) - (viewportWidth - itemWidth) / 2;
    // The inner max matters when the content is narrower than the viewport: std::clamp() is
    // undefined if its upper bound lies below the lower one.
    return std::clamp(target, 0.0, std::max(0.0, contentWidth - viewportWidth));
}

} // namespace editorparts

namespace {
QDate registryToday()
{
    // Without a registry the system clock gives the date, so the tiles can still be built.
    const Services *services = Services::instance();
    return services ? services->clock().today() : SystemClock::instance().today();
}
} // namespace

QVariantList EditorParts::dayTiles(const QString &selectedKey) const
{
    QVariantList out;
    for (const auto &tile : editorparts::dayTiles(selectedKey, registryToday())) {
        out.append(QVariantMap{{QStringLiteral("key"), tile.key},
                               {QStringLiteral("label"), tile.label},
                               {QStringLiteral("sublabel"), tile.sublabel},
                               {QStringLiteral("selected"), tile.selected}});
    }
    return out;
}

namespace {
QList<int> minuteOptions(const QVariantList &options)
{
    QList<int> out;
    // An entry that is not a number becomes 0, which minutesTiles() labels as the start itself.
    for (const QVariant &option : options)
        out << option.toInt();
    return out;
}
} // namespace

int EditorParts::customSheetStart(const QVariantList &options, int value) const
{
    return editorparts::customSheetStart(minuteOptions(options), value);
}

QVariantList EditorParts::minutesTiles(const QVariantList &options, int value) const
{
    QVariantList out;
    for (const auto &tile : editorparts::minutesTiles(minuteOptions(options), value)) {
        out.append(QVariantMap{{QStringLiteral("minutes"), tile.minutes},
                               {QStringLiteral("label"), tile.label},
                               {QStringLiteral("sublabel"), tile.sublabel},
                               {QStringLiteral("selected"), tile.selected},
                               {QStringLiteral("custom"), tile.custom}});
    }
    return out;
}

QVariantMap EditorParts::sheetLine(int total, int minMinutes) const
{
    const auto line = editorparts::sheetLine(total, minMinutes);
    return {{QStringLiteral("text"), line.text}, {QStringLiteral("valid"), line.valid}};
}

double EditorParts::revealOffset(int index, double itemWidth, double viewportWidth, double contentWidth) const
{
    // Real offsets are never below 0, so -1 can tell QML that there is nothing to scroll to.
    return editorparts::revealOffset(index, itemWidth, viewportWidth, contentWidth).value_or(-1);
}

int EditorParts::selectedIndex(const QVariantList &tiles) const
{
    // Reads the "selected" key that dayTiles() and minutesTiles() write, so it works on either
    // list; the first selected tile wins.
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        if (tiles[i].toMap().value(QStringLiteral("selected")).toBool())
            return int(i);
    }
    return -1;
}

} // namespace vorela

#include "moc_editor_parts.cpp"
