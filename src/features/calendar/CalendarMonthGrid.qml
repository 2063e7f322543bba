import QtQuick
import Vorela

// Seven columns, Saturday first: the weekday letters, then the month's cells (leading blanks included). On a
// focused day the keys walk the calendar as a desktop date grid does: the arrows a day (Left is the next day in
// a right-to-left grid) or a week, Home and End the month's first and last day, Page Up and Page Down a month,
// on into the month before or after; Enter or Space chooses the day.
Column {
    id: grid

    required property var calendar
    required property var colors
    readonly property real cell: Math.floor(width / 7)

    spacing: 4

    // Gives the focus to day `day` of the shown month, counted on from its first day: a day before the first or
    // past the last shows the month before or after (within the calendar's range) and goes to that day of it.
    function focusDay(day) {
        let target = day
        if (target < 1) {
            if (!grid.calendar.shift(-1))
                return
            target += grid.calendar.dayCount
        } else if (target > grid.calendar.dayCount) {
            const count = grid.calendar.dayCount
            if (!grid.calendar.shift(1))
                return
            target -= count
        }
        const cell = days.itemAt(grid.calendar.leadingBlanks + target - 1)
        if (cell)
            cell.focusDay()
    }
    // The same day of the month `delta` months on, or that month's last day when it is shorter.
    function focusMonth(delta, day) {
        if (grid.calendar.shift(delta))
            focusDay(Math.min(day, grid.calendar.dayCount))
    }

    Row {
        Repeater {
            model: grid.calendar.weekdayNames
            delegate: Text {
                required property string modelData
                required property int index
                width: grid.cell
                horizontalAlignment: Text.AlignHCenter
                text: modelData.charAt(0)
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 13
                color: index === 6 ? grid.colors.danger : grid.colors.muted
            }
        }
    }

    Grid {
        id: dayGrid
        columns: 7
        Repeater {
            id: days
            model: grid.calendar
            delegate: Item {
                id: cellItem
                required property int index
                required property int day
                required property string dayText
                required property bool blank
                required property bool holiday
                required property bool today
                required property bool selected
                required property string accessibleName

                width: grid.cell
                height: grid.cell
                function focusDay() { dayItem.forceActiveFocus(Qt.TabFocusReason) }

                // A plain item with a tap handler rather than a control, so that a drag that starts on a day
                // still reaches the screen's swipe.
                Item {
                    id: dayItem
                    objectName: "day" + cellItem.day
                    anchors.fill: parent
                    anchors.margins: 3
                    visible: !cellItem.blank
                    Accessible.role: Accessible.Button
                    Accessible.name: cellItem.accessibleName
                    Accessible.selectable: true
                    Accessible.selected: cellItem.selected
                    Accessible.onPressAction: grid.calendar.selectDay(cellItem.day)
                    Accessible.focusable: true
                    // A stop of the Tab chain too.
                    activeFocusOnTab: true
                    Keys.onPressed: (event) => {
                        if ((event.modifiers & ~Qt.KeypadModifier) !== Qt.NoModifier)
                            return
                        const rightToLeft = dayGrid.effectiveLayoutDirection === Qt.RightToLeft
                        const day = cellItem.day
                        switch (event.key) {
                        case Qt.Key_Return:
                        case Qt.Key_Enter:
                        case Qt.Key_Space:
                            grid.calendar.selectDay(day)
                            break
                        case Qt.Key_Left:
                            grid.focusDay(rightToLeft ? day + 1 : day - 1)
                            break
                        case Qt.Key_Right:
                            grid.focusDay(rightToLeft ? day - 1 : day + 1)
                            break
                        case Qt.Key_Up:
                            grid.focusDay(day - 7)
                            break
                        case Qt.Key_Down:
                            grid.focusDay(day + 7)
                            break
                        case Qt.Key_Home:
                            grid.focusDay(1)
                            break
                        case Qt.Key_End:
                            grid.focusDay(grid.calendar.dayCount)
                            break
                        case Qt.Key_PageUp:
                            grid.focusMonth(-1, day)
                            break
                        case Qt.Key_PageDown:
                            grid.focusMonth(1, day)
                            break
                        default:
                            return
                        }
                        event.accepted = true
                    }
                    FocusFrame {
                        radius: width / 2
                    }

                    TapHandler {
                        onTapped: grid.calendar.selectDay(cellItem.day)
                    }
                    HoverHandler {
                        id: hover
                        cursorShape: Qt.PointingHandCursor
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: cellItem.today ? grid.colors.accent
                               : cellItem.holiday ? grid.colors.failedBg
                               : hover.hovered ? grid.colors.hover : "transparent"
                        border.width: cellItem.selected && !cellItem.today ? 1.6 : 0
                        border.color: grid.colors.accent
                    }
                    Text {
                        anchors.fill: parent
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: cellItem.dayText
                        textFormat: Text.PlainText
                        font.pixelSize: Math.max(12, Math.min(18, grid.cell * 0.32))
                        font.bold: cellItem.today || cellItem.holiday
                        color: cellItem.today ? "black" : cellItem.holiday ? grid.colors.danger : grid.colors.text
                    }
                }
            }
        }
    }
}
