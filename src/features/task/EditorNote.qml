import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// One line of advice under a choice; a warning is drawn in the progress colour.
Label {
    property bool warning: false
    Layout.fillWidth: true
    topPadding: 8
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font.pixelSize: 12
    color: warning ? AppColors.progress : AppColors.muted
}
