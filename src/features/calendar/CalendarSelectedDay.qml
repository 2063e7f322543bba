import QtQuick
import QtQuick.Layouts

// The chosen day: its full Jalali date, its holiday or Friday, and its Gregorian date.
Rectangle {
    id: card

    required property var calendar
    required property var colors

    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: Qt.rgba(colors.panel.r, colors.panel.g, colors.panel.b, 0.92)
    border.width: 1
    border.color: calendar.selectedIsHoliday ? Qt.rgba(colors.danger.r, colors.danger.g, colors.danger.b, 0.6)
                                             : colors.borderSoft

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        CalendarGlyph {
            Layout.alignment: Qt.AlignTop
            kind: card.calendar.selectedIsHoliday ? "beach" : "event"
            color: card.calendar.selectedIsHoliday ? card.colors.danger : card.colors.accent
            size: 20
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                objectName: "selectedTitle"
                Layout.fillWidth: true
                text: card.calendar.selectedTitle
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 14
                color: card.colors.text
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "selectedDetail"
                Layout.fillWidth: true
                text: card.calendar.selectedDetail
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: card.calendar.selectedHasHoliday ? card.colors.failedText : card.colors.muted
                wrapMode: Text.Wrap
            }
        }
    }
}
