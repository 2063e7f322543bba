import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Vorela

// Drawers and bottom sheets: `panel`, no tint, over a dim that follows the palette.
M.Drawer {
    id: control
    M.Material.elevation: 0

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
