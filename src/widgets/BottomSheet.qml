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

    // The control that had the focus when the sheet opened. Closed, the sheet gives the focus back to it when it
    // is left on no control: a list under the sheet hands its focus to a row added meanwhile (a record saved),
    // away from the button that opened the sheet.
    property Item opener: null
    onAboutToShow: opener = frame.Window.activeFocusItem
    onClosed: {
        const back = opener
        opener = null
        Qt.callLater(() => {
            const now = frame.Window.activeFocusItem
            const onControl = now && now.activeFocusOnTab && now.visible && now.enabled
            if (back && now !== back && !onControl)
                KeyboardFocus.focusItem(back)
        })
    }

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
