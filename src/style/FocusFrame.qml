import QtQuick
import Vorela

// The frame of the control that has the keyboard's focus: an accent line along its edge, drawn over whatever the
// control paints (inside it, so that a clipping list or card keeps it), only while the keyboard is in use (a
// click hides it). Put it inside the control; `radius` follows the control's own corners.
//
// Nearly every control holds one and most are never focused from the keyboard: the lines are made the first time
// the frame shows, then kept. A hidden rectangle still costs its making and the renderer's picture of its
// rounded border.
Item {
    id: frame
    // The control whose focus is shown: the item the frame stands in, unless told otherwise.
    property Item control: parent
    property real radius: 12
    readonly property bool shown: control !== null && control.activeFocus && KeyboardFocus.shown

    objectName: "focusFrame"
    anchors.fill: control
    z: 100
    visible: shown
    Accessible.ignored: true

    KeptLoader {
        anchors.fill: parent
        wanted: frame.shown
        sourceComponent: Rectangle {
            radius: frame.radius
            color: "transparent"
            border.width: 2
            border.color: AppColors.accent

            // A line of the page's own colour inside the accent one, so that the frame shows on a control filled
            // with the accent too.
            Rectangle {
                anchors.fill: parent
                anchors.margins: 2
                radius: Math.max(0, frame.radius - 2)
                color: "transparent"
                border.width: 1.5
                border.color: AppColors.background
            }
        }
    }
}
