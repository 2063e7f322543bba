import QtQuick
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
        // Plain items rather than controls: a day's list draws many of these.
        delegate: Item {
            id: box
            required property int index
            readonly property bool isTicked: index < boxes.ticked
            objectName: "checkBox" + index
            width: boxes.size * 1.24
            height: boxes.size * 1.24
            activeFocusOnTab: boxes.interactive
            Accessible.role: Accessible.CheckBox
            Accessible.checkable: true
            Accessible.checked: isTicked
            Accessible.name: TaskTexts.tickLabel(index + 1, boxes.count)
            Accessible.onToggleAction: boxes.tapped(index)
            Accessible.onPressAction: boxes.tapped(index)
            Accessible.focusable: boxes.interactive
            Keys.onSpacePressed: boxes.tapped(index)
            Keys.onReturnPressed: (event) => { event.accepted = !(event.modifiers & Qt.ControlModifier); if (event.accepted) boxes.tapped(index) }
            Keys.onEnterPressed: (event) => { event.accepted = !(event.modifiers & Qt.ControlModifier); if (event.accepted) boxes.tapped(index) }

            TickBoxFace {
                anchors.centerIn: parent
                size: boxes.size
                ticked: box.isTicked
                focused: box.activeFocus
                tint: boxes.tint
            }
            MouseArea {
                anchors.fill: parent
                enabled: boxes.interactive
                cursorShape: Qt.PointingHandCursor
                onClicked: boxes.tapped(box.index)
            }
        }
    }
}
