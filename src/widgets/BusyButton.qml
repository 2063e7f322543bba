import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vorela

// A raised button that shows a small spinner instead of its label, and takes no clicks, while `busy`.
Button {
    id: button
    property bool busy: false
    enabled: !busy
    highlighted: true
    Material.accent: AppColors.accent
    implicitHeight: 50
    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Label {
            id: label
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 15
            color: "black"
        }
        BusyIndicator {
            anchors.centerIn: parent
            visible: button.busy
            running: button.busy
            width: 20
            height: 20
            Material.accent: "black"
        }
    }
}
