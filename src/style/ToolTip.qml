import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Vorela

// A tool tip on surfaceRaised with a `border` line and `text` letters, above its owner. The shared tool tip of
// `ToolTip.text` on any item is one of these too (installed per engine by the start-up and the test rigs).
M.ToolTip {
    id: control
    M.Material.theme: AppColors.isLight ? M.Material.Light : M.Material.Dark
    y: -implicitHeight - 8
    font.pixelSize: 12

    contentItem: Text {
        objectName: "toolTipText"
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        wrapMode: Text.Wrap
        color: AppColors.text
    }
    background: Rectangle {
        objectName: "toolTipBackground"
        implicitHeight: 28
        radius: 8
        color: AppColors.surfaceRaised
        border.color: AppColors.border
    }
}
