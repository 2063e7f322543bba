import QtQuick
import QtQuick.Controls
import Vorela

// The tick boxes of a task's checklist on one day, from index 0 at the start edge; the first `ticked` are
// filled. With `interactive`, a box is reached with Tab and ticked with a tap, Space or Enter.
Row {
    id: boxes
    property int count: 0
    property int ticked: 0
    property string status: "none"
    property real size: 18
    property bool interactive: true
    signal tapped(int index)

    readonly property color tint: StatusStyles.styles[status].checkColor

    spacing: 0
    Repeater {
        model: boxes.count
        delegate: AbstractButton {
            id: box
            required property int index
            readonly property bool isTicked: index < boxes.ticked
            objectName: "checkBox" + index
            width: boxes.size * 1.24
            height: boxes.size * 1.24
            enabled: boxes.interactive
            focusPolicy: boxes.interactive ? Qt.StrongFocus : Qt.NoFocus
            Accessible.role: Accessible.CheckBox
            Accessible.checkable: true
            Accessible.checked: isTicked
            Accessible.name: (index + 1).toString()
            Keys.onReturnPressed: (event) => { event.accepted = !(event.modifiers & Qt.ControlModifier); if (event.accepted) clicked() }
            Keys.onEnterPressed: (event) => { event.accepted = !(event.modifiers & Qt.ControlModifier); if (event.accepted) clicked() }
            onClicked: boxes.tapped(index)
            background: Item {}
            contentItem: Item {
                Rectangle {
                    anchors.centerIn: parent
                    width: boxes.size
                    height: boxes.size
                    radius: boxes.size * 0.25
                    color: box.isTicked ? boxes.tint : "transparent"
                    border.width: box.visualFocus ? 2 : 1.2
                    border.color: box.isTicked || box.visualFocus
                        ? boxes.tint
                        : Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.5)
                    Icon {
                        visible: box.isTicked
                        anchors.centerIn: parent
                        name: "check"
                        size: boxes.size * 0.7
                        color: "black"
                    }
                }
            }
        }
    }
}
