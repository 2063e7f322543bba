import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// One line of a result card: a 16 px icon beside its text, which wraps under itself.
RowLayout {
    id: line
    property string icon
    property bool filled: false
    property color iconColor: AppColors.accent
    property string text

    spacing: 6
    Icon {
        Layout.alignment: Qt.AlignTop
        name: line.icon
        filled: line.filled
        size: 16
        color: line.iconColor
    }
    Label {
        Layout.fillWidth: true
        text: line.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppColors.textSoft
        font.pixelSize: 13
    }
}
