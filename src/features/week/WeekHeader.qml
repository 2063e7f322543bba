import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The shown week's title between the previous and next week buttons.
Rectangle {
    id: header
    property string title
    property var texts: ({})
    signal previous()
    signal next()

    implicitHeight: row.implicitHeight + 8
    radius: 14
    color: AppColors.surface
    border.color: AppColors.primaryDark

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 4
        spacing: 4
        IconButton {
            objectName: "previousWeek"
            iconName: "chevron_right"
            iconColor: AppColors.accent
            tip: header.texts.previousWeek || ""
            onClicked: header.previous()
        }
        Icon {
            name: "calendar_today"
            size: 18
            color: AppColors.accent
        }
        Label {
            objectName: "weekTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: header.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: AppColors.primaryPale
            font.pixelSize: 13
            font.bold: true
        }
        IconButton {
            objectName: "nextWeek"
            iconName: "chevron_left"
            iconColor: AppColors.accent
            tip: header.texts.nextWeek || ""
            onClicked: header.next()
        }
    }
}
