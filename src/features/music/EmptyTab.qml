import QtQuick
import QtQuick.Controls
import Vorela

// A centred icon and text for a list with nothing in it.
Item {
    property string icon
    property string text
    Column {
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 12
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: parent.parent.icon
            size: 48
            color: AppColors.muted3
        }
        Label {
            width: parent.width
            text: parent.parent.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            lineHeight: 1.8
            color: AppColors.muted
        }
    }
}
