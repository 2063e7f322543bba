import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// The assistant tab: the greeting and the conversation, the reply as it streams in with a card for each task
// the assistant changed, example prompts for a fresh chat, and the input bar. With the assistant switched off
// by the service, only a notice.
FocusScope {
    id: screen
    objectName: "assistantScreen"
    property alias chat: chat

    AssistantChat {
        id: chat
        objectName: "assistantChat"
        planner: App.planner
        spaces: App.space
        available: App.remoteConfig.aiEnabled
        onScrollRequested: {
            screen.pinnedToEnd = true
            Qt.callLater(screen.scrollToEnd)
        }
    }
    Component.onCompleted: Qt.callLater(chat.start)

    function send(text) {
        if (chat.send(text))
            inputBar.clear()
    }
    // The list's content height is an estimate until the last rows are made, so the end is found by going
    // there (which makes them), and the scroll then animates from where the list was; it settles on the end
    // exactly once the animation is over, whatever grew meanwhile.
    // Where the list ends, its bottom margin included (positionViewAtEnd stops short of the margin): the last
    // row's own bottom once it is made, as the content height above it stays an estimate.
    function listEndY() {
        const last = list.count > 0 ? list.itemAtIndex(list.count - 1) : null
        const bottom = last ? last.y + last.height : list.originY + list.contentHeight
        return Math.max(list.originY - list.topMargin, bottom + list.bottomMargin - list.height)
    }
    // Whether the list follows its end: until the user moves it away, and again once it is left at the end. A
    // bubble's text is laid out after the list has been told of the change that grew it, so the last row can
    // still grow after the list went to its end; it is followed there.
    property bool pinnedToEnd: true
    function followEnd() {
        if (pinnedToEnd)
            Qt.callLater(scrollToEnd)
    }
    function scrollToEnd() {
        if (!list.visible)
            return
        list.forceLayout()
        const from = list.contentY
        list.positionViewAtEnd()
        const end = listEndY()
        if (Math.abs(end - from) < 1)
            return
        list.contentY = from
        scrollAnimation.to = end
        scrollAnimation.restart()
    }

    ChatUnavailable {
        anchors.fill: parent
        visible: !chat.available
        text: chat.texts.unavailable
    }

    ColumnLayout {
        anchors.fill: parent
        visible: chat.available
        spacing: 0

        ChatTopBar {
            objectName: "chatTopBar"
            Layout.fillWidth: true
            visible: chat.hasBubbles
            title: chat.texts.currentChat
            actionText: chat.texts.clearAndNew
            actionEnabled: !chat.pending
            onAction: newChatDialog.open()
        }

        PlainListView {
            id: list
            objectName: "assistantList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            topMargin: 14
            bottomMargin: 14
            leftMargin: 14
            rightMargin: 14
            model: chat.bubbles
            reuseItems: false
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            onVisibleChanged: if (visible) screen.followEnd()
            // The estimate of the rows above changes as they are made: the end is followed through it too.
            onContentHeightChanged: screen.followEnd()
            onOriginYChanged: screen.followEnd()
            onMovementStarted: screen.pinnedToEnd = false
            onMovementEnded: screen.pinnedToEnd = atYEnd

            NumberAnimation {
                id: scrollAnimation
                target: list
                property: "contentY"
                duration: 200
                easing.type: Easing.OutCubic
                onFinished: {
                    list.positionViewAtEnd()
                    list.contentY = screen.listEndY()
                }
            }

            header: ChatBubble {
                objectName: "greeting"
                width: list.width - list.leftMargin - list.rightMargin
                windowWidth: screen.width
                isUser: false
                text: chat.texts.greeting
            }

            delegate: Loader {
                id: row
                required property bool isUser
                required property string text
                required property QtObject changes
                required property bool thinking
                required property int index
                width: list.width - list.leftMargin - list.rightMargin
                onHeightChanged: if (index === list.count - 1) screen.followEnd()
                sourceComponent: thinking ? thinkingRow : bubble

                Component {
                    id: thinkingRow
                    ChatThinking {
                        objectName: "thinkingRow"
                        text: chat.texts.thinking
                    }
                }
                Component {
                    id: bubble
                    ChatBubble {
                        objectName: row.isUser ? "userBubble" : "assistantBubble"
                        windowWidth: screen.width
                        isUser: row.isUser
                        text: row.text
                        changes: row.changes
                        editTip: chat.texts.edit
                        undoTip: chat.texts.undo
                    }
                }
            }
        }

        ProgressBar {
            objectName: "assistantLoading"
            Layout.fillWidth: true
            Layout.preferredHeight: 2
            visible: !chat.loaded && !chat.hasBubbles
            indeterminate: visible
            Material.accent: AppColors.accent
        }

        ChatExamples {
            objectName: "assistantExamples"
            Layout.fillWidth: true
            visible: chat.loaded && !chat.hasBubbles && !chat.pending
            prompts: chat.examples
            onPicked: (prompt) => screen.send(prompt)
        }

        ChatInputBar {
            id: inputBar
            objectName: "assistantInputBar"
            Layout.fillWidth: true
            focus: true
            hint: chat.hint
            maxLength: chat.maxLength
            canSend: !chat.pending
            sendTip: chat.texts.send
            onSend: (text) => screen.send(text)
        }
    }

    ConfirmDialog {
        id: newChatDialog
        objectName: "newChatDialog"
        title: chat.texts.newChatTitle
        text: chat.texts.newChatQuestion
        cancelText: chat.texts.cancel
        confirmText: chat.texts.clearAndStart
        danger: true
        onAccepted: chat.newChat()
    }
}
