import QtQuick
import QtQuick.Window
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Vorela

// A popup menu on `surface`, no tint, with a `border` line. A popup is not a child of the mirrored window
// content, so its items are mirrored here: they read from the right, their text at the right edge.
M.Menu {
    id: control
    M.Material.elevation: 0
    M.Material.background: AppColors.surface

    contentItem: PlainListView {
        objectName: "menuList"
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        implicitHeight: contentHeight
        model: control.contentModel
        interactive: Window.window ? contentHeight + control.topPadding + control.bottomPadding > Window.window.height
                                   : false
        clip: true
        currentIndex: control.currentIndex
        T.ScrollIndicator.vertical: M.ScrollIndicator {}
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 48
        radius: 12
        color: AppColors.surface
        border.color: AppColors.border
    }

    T.Overlay.modal: Rectangle {
        color: AppColors.dim
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
    T.Overlay.modeless: Rectangle {
        color: AppColors.dim
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
}
