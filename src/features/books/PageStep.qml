import QtQuick
import QtQuick.Controls
import Vorela

// A small outlined step button of the page sheet.
Button {
    id: step
    property string label
    implicitWidth: 52
    implicitHeight: 48
    flat: true
    Accessible.name: label
    background: Rectangle {
        radius: 10
        color: "transparent"
        border.color: step.enabled ? AppColors.accent : AppColors.border
    }
    contentItem: Label {
        text: step.label
        textFormat: Text.PlainText
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: step.enabled ? AppColors.text : AppColors.muted
    }
}
