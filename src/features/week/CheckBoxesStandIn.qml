import QtQuick
import Vorela

// Stand-in: replaced by the task tile's CheckBoxes at merge.
// A row of `total` small boxes, the first `ticked` of them filled in the status colour.
Row {
    id: boxes
    property int total: 1
    property int ticked: 0
    property color color: AppColors.accent
    property real size: 12

    spacing: 3
    Repeater {
        model: Math.max(0, Math.min(boxes.total, 12))
        delegate: Rectangle {
            required property int index
            width: boxes.size
            height: boxes.size
            radius: 3
            color: index < boxes.ticked ? boxes.color : "transparent"
            border.color: boxes.color
            border.width: 1.2
        }
    }
}
