import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Vorela

// A popup on `surface` with a `border` line, radius 12, no tint; its dim follows the palette.
M.Popup {
    id: control
    M.Material.elevation: 0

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
