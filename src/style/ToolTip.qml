import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Vorela

// A tool tip on surfaceRaised with a `border` line and `text` letters.
M.ToolTip {
    id: control
    contentItem: Text {
        text: control.text
        font: control.font
        wrapMode: Text.Wrap
        color: AppColors.text
    }
    background: Rectangle {
        implicitHeight: 28
        radius: 8
        color: AppColors.surfaceRaised
        border.color: AppColors.border
    }
}
