import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The strip over a conversation: its name and the button that deletes it for a new one.
Rectangle {
    id: bar
    property string title
    property string actionText
    property bool actionEnabled: true
    signal action()

    implicitHeight: 48
    color: Qt.rgba(AppColors.panel.r, AppColors.panel.g, AppColors.panel.b, 0.9)

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: AppColors.borderSoft
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 8
        spacing: 8
        Icon {
            name: "forum"
            size: 20
            color: AppColors.muted
        }
        Label {
            Layout.fillWidth: true
            text: bar.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: AppColors.muted
            elide: Text.ElideRight
        }
        Button {
            id: clear
            objectName: "newChatButton"
            flat: true
            enabled: bar.actionEnabled
            text: bar.actionText
            onClicked: bar.action()
            contentItem: Row {
                spacing: 4
                opacity: clear.enabled ? 1 : 0.4
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "delete"
                    size: 18
                    color: AppColors.danger
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: clear.text
                    textFormat: Text.PlainText
                    color: AppColors.danger
                }
            }
        }
    }
}
