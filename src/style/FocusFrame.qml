import QtQuick
import Vorela

// The frame of the control that has the keyboard's focus: an accent line along its edge, drawn over whatever the
// control paints (inside it, so that a clipping list or card keeps it), only while the keyboard is in use (a
// click hides it). Put it inside the control; `radius` follows the control's own corners.
Rectangle {
    id: frame
    // The control whose focus is shown: the item the frame stands in, unless told otherwise.
    property Item control: parent
    readonly property bool shown: control !== null && control.activeFocus && KeyboardFocus.shown

    objectName: "focusFrame"
    anchors.fill: control
    radius: 12
    z: 100
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: AppColors.accent
    Accessible.ignored: true

    // A line of the page's own colour inside the accent one, so that the frame shows on a control filled with
    // the accent too.
    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: Math.max(0, frame.radius - 2)
        color: "transparent"
        border.width: 1.5
        border.color: AppColors.background
    }
}
