import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The page of a ring screen that is not in place yet: its title, what the alarm says, and a button to close.
Item {
    id: page
    objectName: "ringPlaceholder"
    property string title
    property var alarm: ({})
    signal closeRequested()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: 16
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: page.title
            textFormat: Text.PlainText
            color: AppColors.text
            font.pixelSize: 24
            font.bold: true
        }
        Label {
            Layout.fillWidth: true
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.alarm && page.alarm.title ? page.alarm.title : ""
            textFormat: Text.PlainText
            color: AppColors.textSoft
            font.pixelSize: 18
        }
        Label {
            Layout.fillWidth: true
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.alarm && page.alarm.body ? page.alarm.body : ""
            textFormat: Text.PlainText
            color: AppColors.muted
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            text: ShellTexts.closePage
            highlighted: true
            onClicked: page.closeRequested()
        }
    }
}
