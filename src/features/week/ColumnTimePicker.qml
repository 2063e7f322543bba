import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// A time of day on two wheels, always in the 24-hour form. `picked` answers the hour and minute; closing
// it otherwise changes nothing.
Dialog {
    id: picker
    property var hourLabels: []
    property var minuteLabels: []
    property var texts: ({})
    signal picked(int hour, int minute)

    function openAt(hour, minute) {
        hours.currentIndex = hour
        minutes.currentIndex = minute
        open()
    }

    modal: true
    anchors.centerIn: parent
    title: texts.pickTime || ""
    Material.accent: AppColors.accent

    contentItem: RowLayout {
        // A clock reads hour, colon, minute from the left in either direction.
        LayoutMirroring.enabled: false
        spacing: 8
        ColumnLayout {
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: picker.texts.hour || ""
                textFormat: Text.PlainText
                color: AppColors.muted
            }
            Tumbler {
                id: hours
                objectName: "hourWheel"
                model: picker.hourLabels
                visibleItemCount: 5
                implicitWidth: 72
                implicitHeight: 200
            }
        }
        Label {
            text: ":"
            font.pixelSize: 24
            font.bold: true
            color: AppColors.text
        }
        ColumnLayout {
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: picker.texts.minute || ""
                textFormat: Text.PlainText
                color: AppColors.muted
            }
            Tumbler {
                id: minutes
                objectName: "minuteWheel"
                model: picker.minuteLabels
                visibleItemCount: 5
                implicitWidth: 72
                implicitHeight: 200
            }
        }
    }

    footer: DialogButtonBox {
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        Button {
            text: picker.texts.cancel || ""
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "confirmTime"
            text: picker.texts.confirm || ""
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onAccepted: picked(hours.currentIndex, minutes.currentIndex)
}
