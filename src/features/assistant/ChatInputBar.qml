import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The message field (1 to 4 lines; Enter sends, Shift+Enter starts a new line) and the round send button. The
// field stays editable while a reply arrives; only sending waits.
Rectangle {
    id: bar
    property string hint
    property int maxLength: 1000
    property bool canSend: true
    property string sendTip
    property alias field: field
    signal send(string text)

    function clear() { field.clear() }

    implicitHeight: layout.implicitHeight + 16
    color: AppColors.panel

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 8
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 6

        Rectangle {
            Layout.fillWidth: true
            readonly property real lineHeight: fontMetrics.height
            Layout.preferredHeight: Math.min(Math.max(field.implicitHeight, lineHeight + field.topPadding + field.bottomPadding),
                                             4 * lineHeight + field.topPadding + field.bottomPadding)
            radius: 24
            color: "transparent"
            border.color: AppColors.border
            FontMetrics {
                id: fontMetrics
                font: field.font
            }
            ScrollView {
                id: scroller
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                clip: true
                TextArea {
                    id: field
                    objectName: "assistantInput"
                    focus: true
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    placeholderText: bar.hint
                    topPadding: 10
                    bottomPadding: 10
                    leftPadding: 4
                    rightPadding: 4
                    background: null
                    selectByMouse: true
                    // TextArea has no length limit of its own: a longer text (a paste) is cut, never inside a
                    // surrogate pair.
                    onTextChanged: {
                        if (text.length > bar.maxLength) {
                            const position = Math.min(cursorPosition, bar.maxLength)
                            let keep = bar.maxLength
                            const last = text.charCodeAt(keep - 1)
                            if (last >= 0xD800 && last <= 0xDBFF)
                                --keep
                            text = text.substring(0, keep)
                            cursorPosition = Math.min(position, text.length)
                        }
                    }
                    Keys.onReturnPressed: (event) => bar.handleEnter(event)
                    Keys.onEnterPressed: (event) => bar.handleEnter(event)
                }
            }
        }

        RoundButton {
            id: sendButton
            objectName: "assistantSend"
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            Layout.alignment: Qt.AlignBottom
            enabled: bar.canSend
            Accessible.name: bar.sendTip
            onClicked: bar.send(field.text)
            contentItem: Icon {
                name: "send"
                size: 20
                color: "black"
                // The arrow points the way the text runs.
                transform: Scale { origin.x: 10; xScale: -1 }
            }
            background: Rectangle {
                radius: 22
                color: sendButton.enabled ? AppColors.accent : AppColors.muted4
            }
        }
    }

    function handleEnter(event) {
        if (event.modifiers & Qt.ShiftModifier) {
            event.accepted = false
            return
        }
        event.accepted = true
        bar.send(field.text)
    }
}
