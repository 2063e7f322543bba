import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The month's name and year between the previous- and next-month buttons; a tap on the middle opens the
// month picker, and away from the current month a link leads back to today.
Rectangle {
    id: header

    required property var calendar
    required property var colors
    signal pickRequested()

    implicitHeight: row.implicitHeight + 12
    radius: 14
    color: colors.panel
    border.color: colors.borderSoft
    border.width: 1

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 6

        ToolButton {
            objectName: "previousMonth"
            enabled: header.calendar.canGoBack
            contentItem: CalendarGlyph { kind: "chevronStart"; color: header.colors.accent; size: 24 }
            ToolTip.visible: hovered
            ToolTip.text: header.calendar.texts.previousMonth
            Accessible.name: header.calendar.texts.previousMonth
            onClicked: header.calendar.shift(-1)
        }

        ItemDelegate {
            objectName: "monthTitle"
            Layout.fillWidth: true
            Accessible.name: header.calendar.monthTitle
            onClicked: header.pickRequested()
            contentItem: Column {
                spacing: 2
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: header.calendar.monthTitle
                    textFormat: Text.PlainText
                    color: header.colors.text
                    font.bold: true
                    font.pixelSize: 16
                }
                Text {
                    objectName: "backToToday"
                    width: parent.width
                    visible: !header.calendar.showsCurrentMonth
                    horizontalAlignment: Text.AlignHCenter
                    text: header.calendar.texts.backToToday
                    textFormat: Text.PlainText
                    color: header.colors.accent
                    font.pixelSize: 12
                    font.underline: todayArea.containsMouse
                    MouseArea {
                        id: todayArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: header.calendar.goToday()
                    }
                    FocusTarget {
                        name: parent.text
                        radius: 6
                        onActivated: header.calendar.goToday()
                    }
                }
            }
        }

        ToolButton {
            objectName: "nextMonth"
            enabled: header.calendar.canGoForward
            contentItem: CalendarGlyph { kind: "chevronEnd"; color: header.colors.accent; size: 24 }
            ToolTip.visible: hovered
            ToolTip.text: header.calendar.texts.nextMonth
            Accessible.name: header.calendar.texts.nextMonth
            onClicked: header.calendar.shift(+1)
        }
    }
}
