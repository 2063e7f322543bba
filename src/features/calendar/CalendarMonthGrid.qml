import QtQuick
import Vorela

// Seven columns, Saturday first: the weekday letters, then the month's cells (leading blanks included).
Column {
    id: grid

    required property var calendar
    required property var colors
    readonly property real cell: Math.floor(width / 7)

    spacing: 4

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
        columns: 7
        Repeater {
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

                // A plain item with a tap handler rather than a control, so that a drag that starts on a day
                // still reaches the screen's swipe.
                Item {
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
                    // A stop of the Tab chain too; Enter or Space chooses the day.
                    activeFocusOnTab: true
                    Keys.onPressed: (event) => {
                        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter && event.key !== Qt.Key_Space)
                            return
                        event.accepted = true
                        grid.calendar.selectDay(cellItem.day)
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
