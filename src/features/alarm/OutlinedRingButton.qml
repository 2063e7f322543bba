import QtQuick
import QtQuick.Controls
import Vorela

// An outlined button of the ring screens: text in `tint`, a thin `outline`, a faint fill of the tint while
// hovered or pressed.
Button {
    id: button
    property color tint: AppColors.text
    property color outline: AppColors.border

    topInset: 0
    bottomInset: 0
    font.pixelSize: 16
    flat: true

    contentItem: Label {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: button.tint
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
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
