import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// An outlined button with a pictogram before its label, in the accent colour or the one given.
Button {
    id: button
    property string iconName
    property color tint: AppColors.accent
    property real iconSize: 18

    flat: true
    implicitHeight: 44
    Accessible.name: text
    background: Rectangle {
        radius: 12
        color: button.hovered ? Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.08) : "transparent"
        border.width: 1
        border.color: Qt.rgba(button.tint.r, button.tint.g, button.tint.b, button.enabled ? 0.7 : 0.3)
    }
    contentItem: RowLayout {
        spacing: 6
        Item { Layout.fillWidth: true }
        Icon {
            visible: button.iconName.length > 0
            name: button.iconName
            size: button.iconSize
            color: button.tint
            opacity: button.enabled ? 1 : 0.5
        }
        Label {
            text: button.text
            textFormat: Text.PlainText
            color: button.tint
            opacity: button.enabled ? 1 : 0.5
            elide: Text.ElideRight
        }
        Item { Layout.fillWidth: true }
    }
}
