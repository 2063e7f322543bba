import QtQuick
import QtQuick.Controls
import Vorela

// A modal sheet rising from the bottom edge on the panel colour, with a drag handle. Escape, a tap outside or
// a drag down closes it. The content lays out right to left, at most 600 wide, centred.
Drawer {
    id: sheet
    default property alias content: body.data

    parent: Overlay.overlay
    edge: Qt.BottomEdge
    modal: true
    focus: true
    width: parent ? parent.width : 480
    height: Math.min(frame.implicitHeight, parent ? parent.height * 0.92 : frame.implicitHeight)
    padding: 0

    background: Rectangle {
        color: AppColors.panel
        radius: 18
        Rectangle {
            // Square bottom corners.
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 18
            color: AppColors.panel
        }
    }

    contentItem: FocusScope {
        id: frame
        focus: true
        implicitHeight: handle.height + 20 + body.implicitHeight + 16
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true

        Rectangle {
            id: handle
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            width: 40
            height: 4
            radius: 2
            color: AppColors.muted3
        }
        FocusScope {
            id: body
            focus: true
            anchors.horizontalCenter: parent.horizontalCenter
            y: handle.y + handle.height + 10
            width: Math.min(frame.width - 32, 600)
            implicitHeight: childrenRect.height
        }
    }
}
