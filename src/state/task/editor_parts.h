#pragma once

// The rules behind the task editor's choice tiles: the thirty-day carousel, the minute carousels with their
// custom tile, the minutes-before sheet's total, and where a carousel scrolls to show its selected tile.

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace vorela {

class Clock;

namespace editorparts {

inline constexpr double carouselGap = 8;
inline constexpr int sheetMaxMinutes = 1440;
inline constexpr int customSheetDefault = 45;

struct DayTile
{
    QString key;
    QString label;    // day and month name
    QString sublabel; // "today", or the weekday's name
    bool selected = false;
};
// Thirty consecutive days from the selected day when it lies before today, otherwise from today.
std::vector<DayTile> dayTiles(const QString &selectedKey, QDate today);

struct MinutesTile
{
    int minutes = 0; // the option's count; for the custom tile the value when it is custom, else 0
    QString label;
    QString sublabel;
    bool selected = false;
    bool custom = false; // the last tile, which opens the minutes sheet
};
// One tile per option, then the custom tile; the custom tile is selected when `value` is none of the options.
std::vector<MinutesTile> minutesTiles(const QList<int> &options, int value);
// The minutes the sheet opens on from the custom tile: the value when it is custom, else 45.
int customSheetStart(const QList<int> &options, int value);
// "۱:۳۵" for a count of hours and minutes from one hour on; otherwise minutesBeforeLabel ("۲ ساعت", "۲۰ دقیقه").
QString shortMinutes(int minutes);

// The minutes sheet opens on its start held within 1..1440.
int sheetStart(int minutes);
// The hours and minutes wheels' total, held within 0..1440.
int sheetTotal(int hours, int minutes);
struct SheetLine
{
    QString text;
    bool valid = false; // the total reaches the minimum; otherwise the line warns in the danger colour
};
SheetLine sheetLine(int total, int minMinutes);
QStringList sheetHourItems();   // "۰ ساعت" .. "۲۴ ساعت"
QStringList sheetMinuteItems(); // "۰ دقیقه" .. "۵۹ دقیقه"
// The time picker's wheels: "۰۰" .. "۲۳" and "۰۰" .. "۵۹".
QStringList clockHourItems();
QStringList clockMinuteItems();

// The scroll offset, from the list's start edge, that centres tile `index` where the extent allows; nothing
// for a negative index (no tile selected: the list does not scroll).
std::optional<double> revealOffset(int index, double itemWidth, double viewportWidth, double contentWidth);

} // namespace editorparts

// The same for QML. Days are read against today's date of the registry's clock.
class EditorParts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList sheetHourItems READ sheetHourItems CONSTANT)
    Q_PROPERTY(QStringList sheetMinuteItems READ sheetMinuteItems CONSTANT)
    Q_PROPERTY(QStringList clockHourItems READ clockHourItems CONSTANT)
    Q_PROPERTY(QStringList clockMinuteItems READ clockMinuteItems CONSTANT)
    Q_PROPERTY(double carouselGap READ carouselGap CONSTANT)
public:
    using QObject::QObject;

    QStringList sheetHourItems() const { return editorparts::sheetHourItems(); }
    QStringList sheetMinuteItems() const { return editorparts::sheetMinuteItems(); }
    QStringList clockHourItems() const { return editorparts::clockHourItems(); }
    QStringList clockMinuteItems() const { return editorparts::clockMinuteItems(); }
    double carouselGap() const { return editorparts::carouselGap; }

    // [{key, label, sublabel, selected}]
    Q_INVOKABLE QVariantList dayTiles(const QString &selectedKey) const;
    // [{minutes, label, sublabel, selected, custom}]
    Q_INVOKABLE QVariantList minutesTiles(const QVariantList &options, int value) const;
    Q_INVOKABLE int customSheetStart(const QVariantList &options, int value) const;
    Q_INVOKABLE int sheetStart(int minutes) const { return editorparts::sheetStart(minutes); }
    Q_INVOKABLE int sheetTotal(int hours, int minutes) const { return editorparts::sheetTotal(hours, minutes); }
    // {text, valid}
    Q_INVOKABLE QVariantMap sheetLine(int total, int minMinutes) const;
    // The offset, or -1 for none.
    Q_INVOKABLE double revealOffset(int index, double itemWidth, double viewportWidth, double contentWidth) const;
    // The index of the selected entry of a tile list, or -1.
    Q_INVOKABLE int selectedIndex(const QVariantList &tiles) const;
};

} // namespace vorela
