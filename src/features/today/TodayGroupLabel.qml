import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// A group heading in the day's list: a small icon and a bold text.
Item {
    id: label
    property string icon
    property string text

    implicitHeight: row.implicitHeight + 2 + 8
    RowLayout {
        id: row
        x: 4
        y: 2
        width: label.width - 8
        spacing: 6
        Icon {
            name: label.icon
            size: 15
            color: AppColors.primaryLight
        }
        Label {
            Layout.fillWidth: true
            text: label.text
            textFormat: Text.PlainText
            color: AppColors.primaryLight
            font.pixelSize: 13
            font.bold: true
        }
    }
}
