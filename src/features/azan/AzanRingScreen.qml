import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The full-screen page of a ringing azan: the prayer, the city and the time, and one button that silences it.
// Left alone, it stops the azan and closes 420 s after it opened.
FocusScope {
    id: screen
    objectName: "azanRingScreen"
    focus: true

    property var alarm: ({})
    readonly property alias controller: ring
    signal closeRequested()

    AzanRingPage {
        id: ring
        alarm: screen.alarm
        onCloseRequested: screen.closeRequested()
    }
    Component.onCompleted: ring.opened()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(screen.width - 48, 420)
        spacing: 0

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "mosque"
            size: 80
            color: AppColors.accent
        }
        Label {
            objectName: "azanRingPrayer"
            Layout.fillWidth: true
            Layout.topMargin: 16
            horizontalAlignment: Text.AlignHCenter
            text: ring.prayerLabel
            textFormat: Text.PlainText
            color: AppColors.text
            font.pixelSize: 32
            font.bold: true
        }
        Label {
            objectName: "azanRingCity"
            Layout.fillWidth: true
            Layout.topMargin: 8
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: ring.cityLine
            textFormat: Text.PlainText
            color: AppColors.textSoft
            font.pixelSize: 18
        }
        Label {
            objectName: "azanRingTime"
            Layout.fillWidth: true
            Layout.topMargin: 12
            horizontalAlignment: Text.AlignHCenter
            text: ring.timeText
            textFormat: Text.PlainText
            color: AppColors.text
            font.pixelSize: 44
            font.bold: true
        }
    }

    OutlinedRingButton {
        objectName: "azanRingStop"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        width: Math.min(screen.width - 48, 420)
        enabled: !ring.finished
        text: ring.stopText
        iconName: "volume_off"
        tint: AppColors.text
        outline: AppColors.border
        onClicked: ring.stop()
    }
}
