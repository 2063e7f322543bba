import QtQuick
import QtQuick.Controls
import Vorela

// An outlined button of the ring screens: text (after an optional icon) in `tint`, a thin `outline`, a faint
// fill of the tint while hovered or pressed.
Button {
    id: button
    property color tint: AppColors.text
    property color outline: AppColors.border
    property string iconName

    topInset: 0
    bottomInset: 0
    font.pixelSize: 16
    flat: true

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            spacing: 8
            Icon {
                visible: button.iconName.length > 0
                anchors.verticalCenter: parent.verticalCenter
                name: button.iconName
                color: button.tint
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, row.parent.width - (button.iconName.length > 0 ? 30 : 0))
                text: button.text
                textFormat: Text.PlainText
                font: button.font
                color: button.tint
                elide: Text.ElideRight
            }
        }
    }
    background: Rectangle {
        implicitHeight: 48
        radius: 12
        color: button.down ? Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.16)
             : button.hovered || button.visualFocus ? Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.08)
             : "transparent"
        border.color: button.outline
        border.width: button.visualFocus ? 2 : 1
    }
}
