import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// The snack bar's action and close buttons, made the first time a message with an action is shown.
RowLayout {
    id: actions
    property string actionText
    signal actionClicked()
    signal closeClicked()
    spacing: 4

    Button {
        objectName: "snackBarAction"
        flat: true
        text: actions.actionText
        Material.foreground: AppColors.accent
        onClicked: actions.actionClicked()
    }
    IconButton {
        objectName: "snackBarClose"
        iconName: "close"
        iconColor: AppColors.muted
        tip: TaskTexts.closeMessage
        onClicked: actions.closeClicked()
    }
}
