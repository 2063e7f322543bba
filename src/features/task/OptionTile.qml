import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// A selectable choice: a rounded box with an optional pictogram over a label and a second line. Selected, it
// takes the dark primary fill and an accent border. Tab reaches it, Space or Enter chooses it.
AbstractButton {
    id: tile
    property string label
    property string sublabel
    property string iconName
    property bool iconFilled: false
    property bool selected: false
    property string tooltip

    // An equal share of a tile row.
    Layout.fillWidth: true
    Layout.fillHeight: true
    Layout.preferredWidth: 1
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 6
    implicitHeight: 64

    Accessible.role: Accessible.Button
    Accessible.name: sublabel.length > 0 ? DisplayText.isolated(label) + "، " + sublabel : label
    Accessible.checkable: true
    Accessible.checked: selected
    ToolTip.visible: hovered && tooltip.length > 0
    ToolTip.text: tooltip
    ToolTip.delay: 500
    // Enter chooses it; Ctrl+Enter is left to the page (it saves the editor).
    Keys.onReturnPressed: (event) => { event.accepted = !(event.modifiers & Qt.ControlModifier); if (event.accepted) clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = !(event.modifiers & Qt.ControlModifier); if (event.accepted) clicked() }

    background: Rectangle {
        radius: 14
        color: tile.selected ? AppColors.primaryDark : AppColors.surfaceRaised
        border.color: tile.selected ? AppColors.accent : AppColors.border
        border.width: tile.selected ? 1.5 : 1
        Behavior on color { ColorAnimation { duration: 180 } }
        Behavior on border.color { ColorAnimation { duration: 180 } }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: AppColors.text
            opacity: tile.pressed ? 0.10 : tile.hovered ? 0.04 : 0
        }
    }
    FocusFrame {
        radius: 14
    }
    contentItem: Item {
        implicitHeight: stack.implicitHeight
        implicitWidth: stack.implicitWidth
        Column {
            id: stack
            width: parent.width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            Icon {
                visible: tile.iconName.length > 0
                anchors.horizontalCenter: parent.horizontalCenter
                name: tile.iconName
                filled: tile.iconFilled
                size: 20
                color: tile.selected ? AppColors.accent : AppColors.muted
            }
            Item {
                visible: tile.iconName.length > 0
                width: 1
                height: 4
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: tile.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                font.bold: true
                lineHeightMode: Text.FixedHeight
                lineHeight: 13 * 1.4
                color: tile.selected ? AppColors.primaryPale : AppColors.text
                Accessible.ignored: true
            }
            Label {
                visible: tile.sublabel.length > 0
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: tile.sublabel
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 12
                lineHeightMode: Text.FixedHeight
                lineHeight: 12 * 1.4
                color: tile.selected ? AppColors.primaryLight : AppColors.muted
                Accessible.ignored: true
            }
        }
    }
}
