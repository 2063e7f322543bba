import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The early notification's switch row: a bell, the title and what it does, and the switch.
RowLayout {
    id: row
    property bool on: false
    property string subtitle
    signal toggled(bool on)
    Layout.fillWidth: true
    spacing: 10

    Icon {
        name: "notifications_active"
        size: 22
        color: row.on ? AppColors.accent : AppColors.muted
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        Label {
            Layout.fillWidth: true
            text: TaskTexts.earlyTitle
            textFormat: Text.PlainText
            font.bold: true
            color: AppColors.text
        }
        Label {
            objectName: "earlySubtitle"
            Layout.fillWidth: true
            text: row.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: AppColors.muted
        }
    }
    Switch {
        objectName: "earlySwitch"
        checked: row.on
        Accessible.name: TaskTexts.earlyTitle
        onToggled: row.toggled(checked)
    }
}
