import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// A question with two text buttons: `cancelText` (rejected; so are Escape and a tap outside) and
// `confirmText` (accepted), the latter in the danger colour when `danger`.
Dialog {
    id: dialog
    property string text
    property string confirmText
    property string cancelText
    property bool danger: false

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    width: Math.min(400, (parent ? parent.width : 400) - 32)
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    header: Label {
        objectName: "confirmTitle"
        text: dialog.title
        textFormat: Text.PlainText
        padding: 20
        bottomPadding: 0
        font.pixelSize: 17
        font.bold: true
        color: AppColors.text
    }
    contentItem: FocusScope {
        implicitHeight: column.implicitHeight
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        ColumnLayout {
            id: column
            width: parent.width
            spacing: 16
            Label {
                objectName: "confirmText"
                Layout.fillWidth: true
                text: dialog.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppColors.textSoft
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "confirmCancel"
                    focus: true
                    flat: true
                    text: dialog.cancelText
                    onClicked: dialog.reject()
                }
                Button {
                    id: confirm
                    objectName: "confirmAccept"
                    flat: true
                    text: dialog.confirmText
                    onClicked: dialog.accept()
                    contentItem: Label {
                        text: confirm.text
                        textFormat: Text.PlainText
                        font.bold: true
                        color: dialog.danger ? AppColors.danger : AppColors.accent
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }
}
