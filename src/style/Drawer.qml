import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Vorela

// Drawers and bottom sheets: `panel`, no tint, over a dim that follows the palette.
M.Drawer {
    id: control
    M.Material.elevation: 0
    // A screen reader meets the popup as a dialog called by its heading.
    property string heading
    Binding {
        target: control.contentItem && control.contentItem.parent ? control.contentItem.parent.Accessible : null
        property: "name"
        value: control.heading
    }
    // Modal for the keyboard too: opened, it takes the focus (Tab then stays inside) and hands it to its first
    // control unless one of its own asked for it; closed, the focus goes back where it was.
    focus: true
    onOpened: KeyboardFocus.enter(contentItem)

    background: Rectangle {
        color: AppColors.panel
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
