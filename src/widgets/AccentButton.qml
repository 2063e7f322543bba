import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The filled button (the accent, black bold text; white on the danger colour) with a pictogram before its label.
Button {
    id: button
    property string iconName
    highlighted: true
    implicitHeight: 48
    Accessible.name: text

    contentItem: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Icon {
            visible: button.iconName.length > 0
            name: button.iconName
            size: 20
            color: button.enabled ? button.contentColor : AppColors.muted
        }
        Label {
            text: button.text
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 15
            color: button.enabled ? button.contentColor : AppColors.muted
        }
        Item { Layout.fillWidth: true }
    }
}
