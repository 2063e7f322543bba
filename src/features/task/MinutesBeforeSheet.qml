import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// How long before the start: hour and minute wheels, the total, and "تأیید" while the total is at least the
// minimum (at most 24 hours).
BottomSheet {
    id: sheet
    heading: TaskTexts.minutesSheetTitle
    property int minMinutes: 1
    property int hours: 0
    property int minutes: 0
    readonly property int total: EditorParts.sheetTotal(hours, minutes)
    readonly property var line: EditorParts.sheetLine(total, minMinutes)
    signal confirmed(int minutes)

    function show(initialMinutes) {
        const start = EditorParts.sheetStart(initialMinutes)
        hours = Math.floor(start / 60)
        minutes = start % 60
        open()
        hourWheel.positionAt(hours)
        minuteWheel.positionAt(minutes)
    }

    ColumnLayout {
        width: parent.width
        spacing: 0
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: sheet.heading
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.bold: true
            color: AppColors.text
        }
        Item { implicitHeight: 6 }
        Label {
            objectName: "minutesSheetTotal"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: sheet.line.text
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.bold: true
            color: sheet.line.valid ? AppColors.primaryPale : AppColors.danger
        }
        Item { implicitHeight: 12 }
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 220
            spacing: 0
            WheelColumn {
                id: hourWheel
                objectName: "minutesSheetHours"
                focus: true
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 220
                label: TaskTexts.hoursWheel
                items: EditorParts.sheetHourItems
                onSelected: (index) => sheet.hours = index
            }
            WheelColumn {
                id: minuteWheel
                objectName: "minutesSheetMinutes"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 220
                label: TaskTexts.minutesWheel
                items: EditorParts.sheetMinuteItems
                onSelected: (index) => sheet.minutes = index
            }
        }
        Item { implicitHeight: 16 }
        AccentButton {
            objectName: "minutesSheetConfirm"
            Layout.fillWidth: true
            iconName: "check"
            text: TaskTexts.confirm
            enabled: sheet.line.valid
            onClicked: {
                sheet.close()
                sheet.confirmed(sheet.total)
            }
        }
    }
}
