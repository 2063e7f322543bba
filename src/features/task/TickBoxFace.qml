import QtQuick
import Vorela

// One tick box as the checklists draw it: a `size` square with rounded corners, filled with `tint` and a check
// mark once ticked, its border in the tint (and thicker) while it has the focus.
Rectangle {
    id: face
    property bool ticked: false
    property bool focused: false
    property color tint
    property real size: 18

    width: size
    height: size
    radius: size * 0.25
    color: ticked ? tint : "transparent"
    border.width: focused ? 2 : 1.2
    border.color: ticked || focused ? tint : Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.5)
    Text {
        visible: face.ticked
        anchors.centerIn: parent
        text: face.ticked ? "check" : ""
        font.family: "Material Icons"
        font.pixelSize: face.size * 0.7
        color: "black"
    }
}
