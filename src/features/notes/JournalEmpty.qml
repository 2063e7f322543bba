import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// An empty journal: a large muted pictogram, a line and a smaller second line, centred.
Item {
    id: empty
    property string iconName
    property string line
    property string hint

    implicitHeight: column.implicitHeight + 96
    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        spacing: 8
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: empty.iconName
            size: 56
            color: AppColors.muted3
        }
        Label {
            objectName: "emptyLine"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: empty.line
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppColors.textSoft
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: empty.hint
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppColors.muted
            font.pixelSize: 12
        }
    }
}
