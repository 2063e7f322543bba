import QtQuick
import Vorela

// The tick boxes a week cell shows of its task's checklist, drawn as the task tile's boxes are at 12 px but only
// to be read: the cell is the control (a tap opens its sheet), so a box takes no focus and no click. A screen
// reader still finds each box with its place and whether it is ticked.
Row {
    id: boxes
    property int count: 0
    property int ticked: 0
    // The ticked boxes' colour: the status's check colour in the current palette.
    property color tint
    readonly property real size: 12
    // The height a cell gives the row: its boxes' own, to the whole pixel.
    readonly property real rowHeight: Math.round(size * 1.24)

    // Each box is 12 px in a slot of 1.24 times that, as the task tile draws them: the slots' margins are the
    // row's padding and spacing, so that a box needs no item of its own around it.
    readonly property real margin: size * 0.12
    spacing: 2 * margin
    leftPadding: margin
    rightPadding: margin
    topPadding: margin
    bottomPadding: margin
    Repeater {
        model: boxes.count
        delegate: TickBoxFace {
            required property int index
            objectName: "checkBox" + index
            size: boxes.size
            ticked: index < boxes.ticked
            tint: boxes.tint
            Accessible.role: Accessible.CheckBox
            Accessible.checkable: true
            Accessible.checked: ticked
            Accessible.name: TaskTexts.tickLabel(index + 1, boxes.count)
        }
    }
}
