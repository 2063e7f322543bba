import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// A 24-hour time picker: hour and minute wheels. `openAt` opens it on a time; "تأیید" answers through `picked`,
// "انصراف", Escape or a tap outside answer nothing.
Dialog {
    id: dialog
    property int hour: 0
    property int minute: 0
    signal picked(int hour, int minute)

    function openAt(h, m) {
        hour = h
        minute = m
        open()
        hourWheel.positionAt(h)
        minuteWheel.positionAt(m)
        hourWheel.forceActiveFocus()
    }

    parent: Overlay.overlay
    modal: true
    focus: true
    anchors.centerIn: parent
    width: Math.min(360, (parent ? parent.width : 360) - 32)
    padding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    header: Label {
        objectName: "timePickerTitle"
        text: dialog.title
        textFormat: Text.PlainText
        padding: 16
        bottomPadding: 0
        font.pixelSize: 16
        font.bold: true
        color: AppColors.text
        horizontalAlignment: Text.AlignHCenter
    }

    contentItem: FocusScope {
        implicitHeight: content.implicitHeight
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        ColumnLayout {
            id: content
            width: parent.width
            spacing: 12
            // The hour at the left and the minutes at the right, as a clock text reads.
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                WheelColumn {
                    id: hourWheel
                    objectName: "hourWheel"
                    focus: true
                    Layout.fillWidth: true
                    Layout.preferredHeight: 220
                    label: TaskTexts.hoursWheel
                    items: EditorParts.clockHourItems
                    onSelected: (index) => dialog.hour = index
                }
                Label {
                    text: ":"
                    font.pixelSize: 22
                    font.bold: true
                    color: AppColors.muted
                }
                WheelColumn {
                    id: minuteWheel
                    objectName: "minuteWheel"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 220
                    label: TaskTexts.minutesWheel
                    items: EditorParts.clockMinuteItems
                    onSelected: (index) => dialog.minute = index
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Button {
                    objectName: "timePickerCancel"
                    Layout.fillWidth: true
                    flat: true
                    text: TaskTexts.cancel
                    onClicked: dialog.close()
                }
                AccentButton {
                    objectName: "timePickerConfirm"
                    Layout.fillWidth: true
                    iconName: "check"
                    text: TaskTexts.confirm
                    onClicked: {
                        dialog.close()
                        dialog.picked(dialog.hour, dialog.minute)
                    }
                }
            }
        }
    }
}
