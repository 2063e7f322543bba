import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// One found task: its heading with the pin, space and repeat tags, its next occurrence, its last one with
// that day's status, today's status when due today, and how often its past days were done. A tap opens the
// task in the editor on its next day, else its last day, else today.
Item {
    id: card
    required property string taskId
    required property string title
    required property bool pinned
    required property string spaceTag
    required property string spaceIcon
    required property string repeatTag
    required property string nextText
    required property string lastText
    required property string lastStatus
    required property string todayText
    required property string todayStatus
    required property string recordText
    required property string openDay
    required property string spokenWhen
    required property int index

    objectName: "result_" + taskId
    implicitHeight: section.implicitHeight

    SectionCard {
        id: section
        anchors.fill: parent
        padding: 12

        ColumnLayout {
            width: parent.width
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Icon {
                    visible: card.pinned
                    name: "push_pin"
                    size: 16
                    color: AppColors.primaryLight
                }
                Label {
                    objectName: "resultTitle"
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: AppColors.text
                    font.bold: true
                }
                SearchTag {
                    objectName: "spaceTag"
                    visible: card.spaceTag.length > 0
                    icon: card.spaceIcon
                    text: card.spaceTag
                }
                SearchTag {
                    visible: card.repeatTag.length > 0
                    icon: "repeat"
                    text: card.repeatTag
                }
            }
            SearchLine {
                objectName: "nextLine"
                Layout.fillWidth: true
                icon: "event"
                iconColor: AppColors.accent
                text: card.nextText
            }
            SearchLine {
                objectName: "lastLine"
                visible: card.lastText.length > 0
                Layout.fillWidth: true
                readonly property var look: StatusStyles.styles[card.lastStatus] || StatusStyles.styles.none
                icon: look.icon
                filled: look.filled
                iconColor: look.color
                text: card.lastText
            }
            SearchLine {
                objectName: "todayLine"
                visible: card.todayText.length > 0
                Layout.fillWidth: true
                readonly property var look: StatusStyles.styles[card.todayStatus] || StatusStyles.styles.none
                icon: look.icon
                filled: look.filled
                iconColor: look.color
                text: card.todayText
            }
            SearchLine {
                objectName: "recordLine"
                visible: card.recordText.length > 0
                Layout.fillWidth: true
                icon: "insights"
                iconColor: AppColors.muted
                text: card.recordText
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: ApplicationWindow.window.openTaskEditor(card.taskId, card.openDay, "")
    }
    FocusTarget {
        name: DisplayText.isolated(card.title) + (card.spokenWhen.length > 0 ? "، " + card.spokenWhen : "")
        radius: 16
        // The list's current row follows the focus: a list whose rows change keeps its current row, and with
        // none it would make its first row current, and focused, at the first row added.
        onActiveFocusChanged: if (activeFocus && card.ListView.view) card.ListView.view.currentIndex = card.index
        onActivated: ApplicationWindow.window.openTaskEditor(card.taskId, card.openDay, "")
    }
}
