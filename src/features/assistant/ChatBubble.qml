import QtQuick
import QtQuick.Controls
import Vorela

// One message: the user's lean to the end side of the line, the assistant's to the start side, each with its
// bottom corner on the speaker's side square. A reply shows a card per task change above its text.
Item {
    id: root
    property bool isUser: false
    property string text
    property QtObject changes: null
    property real windowWidth: width
    property string editTip
    property string undoTip

    readonly property real maxWidth: Math.min(width, windowWidth * 0.85)
    implicitHeight: bubble.height + 12

    Rectangle {
        id: bubble
        objectName: "bubbleBody"
        anchors.right: root.isUser ? parent.right : undefined
        anchors.left: root.isUser ? undefined : parent.left
        width: Math.min(root.maxWidth, Math.max(column.implicitWidth, cards.count > 0 ? root.maxWidth : 0) + 24)
        height: column.implicitHeight + 24
        radius: 14
        color: root.isUser ? AppColors.userBubble : AppColors.surfaceRaised
        border.width: root.isUser ? 0 : 1
        border.color: AppColors.border

        // The square corner: bottom-end for the user, bottom-start for the assistant.
        Rectangle {
            id: corner
            width: bubble.radius
            height: bubble.radius
            anchors.bottom: parent.bottom
            anchors.right: root.isUser ? parent.right : undefined
            anchors.left: root.isUser ? undefined : parent.left
            color: bubble.color
            Rectangle {
                visible: bubble.border.width > 0
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: bubble.border.color
            }
            Rectangle {
                visible: bubble.border.width > 0
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                width: 1
                color: bubble.border.color
            }
        }

        Column {
            id: column
            x: 12
            y: 12
            width: bubble.width - 24
            spacing: 0

            Repeater {
                id: cards
                model: root.changes
                delegate: TaskChangeCard {
                    required property var change
                    width: column.width
                    changeValue: change
                    editTip: root.editTip
                    undoTip: root.undoTip
                }
            }
            Label {
                objectName: "bubbleText"
                visible: root.text.length > 0
                width: Math.min(implicitWidth, root.maxWidth - 24)
                text: root.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                lineHeight: 1.7
                color: AppColors.text
            }
        }
    }
}
