import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Vorela

// A popup menu on `surface`, no tint, with a `border` line.
M.Menu {
    id: control
    M.Material.elevation: 0
    M.Material.background: AppColors.surface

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
