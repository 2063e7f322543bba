import QtQuick
import QtQuick.Controls
import Vorela

// What the tab shows while the service has the assistant switched off.
Item {
    property alias text: notice.text

    Label {
        id: notice
        objectName: "assistantUnavailable"
        anchors.fill: parent
        anchors.margins: 24
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: AppColors.muted
    }
}
