import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Vorela

// A drop-down field of the same look as TextField (surfaceRaised, radius 12, a `border` line that turns to a
// 1.4 accent line with focus); its list opens on `surface` like a popup menu.
M.ComboBox {
    id: control
    topInset: 0
    bottomInset: 0
    padding: 8
    M.Material.elevation: 0
    // Called by its choice unless the page names it; the text field that shows the choice is part of it, not a
    // field of its own, unless it can be typed in.
    Accessible.name: displayText
    Binding {
        target: control.contentItem
        property: "Accessible.ignored"
        value: !control.editable
    }

    background: Rectangle {
        objectName: "fieldBackground"
        implicitWidth: 120
        implicitHeight: 52
        radius: 12
        color: AppColors.surfaceRaised
        border.width: control.activeFocus || control.down ? 1.4 : 1
        border.color: control.activeFocus || control.down ? AppColors.accent : AppColors.border
    }

    popup.background: Rectangle {
        radius: 12
        color: AppColors.surface
        border.color: AppColors.border
    }
}
