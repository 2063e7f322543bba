import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The top row of an azan page: the back arrow and the page's title.
RowLayout {
    id: header
    property string title
    signal backRequested()

    Layout.fillWidth: true
    Layout.preferredHeight: 56
    Layout.leftMargin: 8
    Layout.rightMargin: 8
    spacing: 4

    IconButton {
        objectName: "pageBack"
        iconName: "arrow_forward"
        tip: ShellTexts.closePage
        onClicked: header.backRequested()
    }
    Label {
        Layout.fillWidth: true
        text: header.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: AppColors.text
        font.pixelSize: 18
        font.bold: true
    }
}
