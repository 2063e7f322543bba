import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// A small rounded chip of a result's heading: an icon and a text cut at 140 wide.
Rectangle {
    id: tag
    property string icon
    property string text

    implicitHeight: row.implicitHeight + 4
    implicitWidth: Math.min(140, row.implicitWidth + 12)
    radius: 8
    color: AppColors.surfaceRaised
    border.color: AppColors.borderSoft

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        spacing: 3
        Icon {
            name: tag.icon
            size: 12
            color: AppColors.primaryLight
        }
        Label {
            Layout.fillWidth: true
            text: tag.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: AppColors.primaryLight
            font.pixelSize: 11
        }
    }
}
