import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Vorela

// A titled card: rounded panel with a border (an accent border and a soft shadow when highlighted), an optional
// header row of icon, title and trailing element, then the content.
Item {
    id: card
    property string title
    property string icon
    property Component trailing
    property bool highlighted: false
    property real padding: 16
    default property alias content: body.data

    implicitWidth: column.implicitWidth + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding

    Rectangle {
        // The soft shadow of a highlighted card.
        visible: card.highlighted
        anchors.fill: box
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        radius: 16
        color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.08)
    }
    Rectangle {
        id: box
        anchors.fill: parent
        radius: 16
        color: Qt.rgba(AppColors.panel.r, AppColors.panel.g, AppColors.panel.b, 0.92)
        border.color: card.highlighted ? AppColors.accent : AppColors.borderSoft
        border.width: card.highlighted ? 1.4 : 1
    }
    ColumnLayout {
        id: column
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: 12

        RowLayout {
            objectName: "sectionCardHeader"
            visible: card.title.length > 0
            Layout.fillWidth: true
            spacing: 0
            Icon {
                visible: card.icon.length > 0
                name: card.icon
                size: 18
                color: AppColors.accent
            }
            Item {
                visible: card.icon.length > 0
                implicitWidth: 8
            }
            Label {
                Layout.fillWidth: true
                text: card.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppColors.text
                font.pixelSize: 14
                font.bold: true
            }
            Loader {
                sourceComponent: card.trailing
            }
        }
        Item {
            id: body
            Layout.fillWidth: true
            implicitHeight: childrenRect.height
            implicitWidth: childrenRect.width
        }
    }
}
