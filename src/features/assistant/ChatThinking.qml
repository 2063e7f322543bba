import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vorela

// Stands in for a reply that has neither text nor a change yet.
Item {
    id: row
    property alias text: label.text

    implicitHeight: content.implicitHeight + 16

    Row {
        id: content
        y: 8
        spacing: 8
        BusyIndicator {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            padding: 0
            running: row.visible
            Material.accent: AppColors.accent
        }
        Label {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: AppColors.muted
        }
    }
}
