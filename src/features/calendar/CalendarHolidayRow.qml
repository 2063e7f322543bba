import QtQuick
import QtQuick.Layouts

// One holiday of the month: its day in a red square, its title and weekday.
RowLayout {
    id: row

    required property var holiday // {dayText, label, weekdayName}
    required property var colors

    spacing: 10

    Rectangle {
        implicitWidth: 34
        implicitHeight: 34
        radius: 10
        color: row.colors.failedBg
        Text {
            anchors.centerIn: parent
            text: row.holiday.dayText
            textFormat: Text.PlainText
            color: row.colors.danger
            font.bold: true
            font.pixelSize: 14
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 1
        Text {
            Layout.fillWidth: true
            text: row.holiday.label
            textFormat: Text.PlainText
            color: row.colors.textSoft
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            text: row.holiday.weekdayName
            textFormat: Text.PlainText
            color: row.colors.muted
            font.pixelSize: 12
        }
    }
}
