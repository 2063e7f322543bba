import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Vorela

// A popup on `surface` with a `border` line, radius 12, no tint; its dim follows the palette.
M.Popup {
    id: control
    M.Material.elevation: 0
    // Modal for the keyboard too: opened, it takes the focus (Tab then stays inside) and hands it to its first
    // control unless one of its own asked for it; closed, the focus goes back where it was.
    focus: true
    onOpened: KeyboardFocus.enter(contentItem)

    background: Rectangle {
        objectName: "popupBackground"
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
