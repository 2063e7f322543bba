import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The page of a screen that is not in place yet: its title over an empty page.
Rectangle {
    id: page
    property string title
    property bool showTitle: true
    property bool canClose: false
    signal closeRequested()
    color: "transparent"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16
        RowLayout {
            visible: page.showTitle || page.canClose
            Layout.fillWidth: true
            Label {
                objectName: "pendingScreenTitle"
                visible: page.showTitle
                Layout.fillWidth: true
                text: page.title
                textFormat: Text.PlainText
                color: AppColors.text
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
            }
            IconButton {
                visible: page.canClose
                iconName: "close"
                tip: ShellTexts.closePage
                onClicked: page.closeRequested()
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
