import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// The full-screen page of a ringing task alarm (and of any alarm that is neither an azan nor a birthday): the
// time, what the alarm says, and done, snooze and stop. It closes only through its buttons, each after its
// work is over.
FocusScope {
    id: screen
    objectName: "alarmRingScreen"
    focus: true

    property var alarm: ({})
    readonly property alias controller: actions
    signal closeRequested()

    TaskAlarmController {
        id: actions
        alarm: screen.alarm
        onCloseRequested: screen.closeRequested()
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(screen.width - 48, 420)
        spacing: 0

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "alarm"
            size: 72
            color: AppColors.accent
        }
        Label {
            objectName: "alarmRingTime"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            text: actions.timeText
            textFormat: Text.PlainText
            color: AppColors.text
            font.pixelSize: 56
            font.bold: true
        }
        Label {
            objectName: "alarmRingTitle"
            Layout.fillWidth: true
            Layout.topMargin: 8
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: actions.title
            textFormat: Text.PlainText
            color: AppColors.text
            font.pixelSize: 26
            font.bold: true
        }
        Label {
            objectName: "alarmRingBody"
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: actions.body
            textFormat: Text.PlainText
            color: AppColors.muted
            font.pixelSize: 15
        }

        Button {
            id: doneButton
            objectName: "alarmRingDone"
            Layout.fillWidth: true
            Layout.topMargin: 40
            visible: actions.canMarkDone
            enabled: !actions.finished
            highlighted: true
            topInset: 0
            bottomInset: 0
            Material.accent: AppColors.accent
            text: actions.texts.done
            font.pixelSize: 18
            background: Rectangle {
                implicitHeight: 52
                radius: 12
                color: doneButton.down ? Qt.darker(AppColors.accent, 1.15)
                     : doneButton.hovered ? Qt.lighter(AppColors.accent, 1.08)
                     : AppColors.accent
                border.color: doneButton.visualFocus ? AppColors.text : "transparent"
                border.width: 2
            }
            contentItem: Item {
                implicitWidth: doneRow.implicitWidth
                implicitHeight: doneRow.implicitHeight
                Row {
                    id: doneRow
                    anchors.centerIn: parent
                    spacing: 8
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "check"
                        size: 22
                        color: "white"
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: doneButton.text
                        textFormat: Text.PlainText
                        color: "white"
                        font: doneButton.font
                    }
                }
            }
            onClicked: actions.done()
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: doneButton.visible ? 12 : 40
            spacing: 12

            OutlinedRingButton {
                objectName: "alarmRingSnooze"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                enabled: !actions.finished
                text: actions.texts.snooze
                tint: AppColors.textSoft
                outline: AppColors.border
                onClicked: actions.snooze()
            }
            OutlinedRingButton {
                objectName: "alarmRingStop"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                enabled: !actions.finished
                text: actions.texts.stop
                tint: AppColors.danger
                outline: AppColors.danger
                onClicked: actions.stop()
            }
        }
    }
}
