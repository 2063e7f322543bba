import QtQuick
import Vorela

// One pictogram of the icon font, by its ligature name; outlined unless `filled`.
Text {
    property string name
    property bool filled: false
    property real size: 22

    text: name
    font.family: filled ? "Material Icons" : "Material Icons Outlined"
    font.pixelSize: size
    color: AppColors.muted
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    width: size
    height: size
    Accessible.ignored: true
}
