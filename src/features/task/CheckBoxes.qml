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
            // "Step 2 of 3": the box's place in the checklist, in Persian digits.
            Accessible.name: TaskTexts.tickName + Number(index + 1).toLocaleString(Qt.locale("fa_IR"), "f", 0)
                             + TaskTexts.tickOf + Number(boxes.count).toLocaleString(Qt.locale("fa_IR"), "f", 0)
            Accessible.onToggleAction: boxes.tapped(index)
            Accessible.onPressAction: boxes.tapped(index)
            Accessible.focusable: boxes.interactive
            Keys.onSpacePressed: boxes.tapped(index)
            Keys.onReturnPressed: (event) => { event.accepted = !(event.modifiers & Qt.ControlModifier); if (event.accepted) boxes.tapped(index) }
            Keys.onEnterPressed: (event) => { event.accepted = !(event.modifiers & Qt.ControlModifier); if (event.accepted) boxes.tapped(index) }

            Rectangle {
                anchors.centerIn: parent
                width: boxes.size
                height: boxes.size
                radius: boxes.size * 0.25
                color: box.isTicked ? boxes.tint : "transparent"
                border.width: box.activeFocus ? 2 : 1.2
                border.color: box.isTicked || box.activeFocus
                    ? boxes.tint
                    : Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.5)
                Text {
                    visible: box.isTicked
                    anchors.centerIn: parent
                    text: "check"
                    font.family: "Material Icons"
                    font.pixelSize: boxes.size * 0.7
                    color: "black"
                }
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
