import QtQuick
import QtQuick.Controls
import Vorela

// A flat round button showing one pictogram, with its tool tip as its accessible name.
ToolButton {
    id: button
    property string iconName
    property string tip
    property color iconColor: AppColors.text

    Accessible.name: tip
    ToolTip.visible: hovered && tip.length > 0
    ToolTip.text: tip
    contentItem: Icon {
        name: button.iconName
        size: 22
        color: button.iconColor
    }
}
