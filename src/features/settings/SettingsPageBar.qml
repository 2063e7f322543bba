import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The title bar of a page the settings open: a back button and the page's title.
RowLayout {
    id: bar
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
        tip: TaskTexts.backTooltip
        onClicked: bar.backRequested()
    }
    Label {
        Layout.fillWidth: true
        text: bar.title
        textFormat: Text.PlainText
        font.pixelSize: 18
        font.bold: true
        elide: Text.ElideRight
        color: AppColors.text
    }
}
