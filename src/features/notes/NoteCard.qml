import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// One entry of the day: a bar in the kind's colour along the start side, the full text, then the kind's icon,
// the time of writing, the unsent mark and the menu (edit, delete). A tap anywhere edits.
Rectangle {
    id: card
    property string noteId
    property string text
    property string timeText
    property bool unsent: false
    property bool mistake: false
    signal editRequested()
    signal deleteRequested()

    readonly property color kindColor: mistake ? AppColors.progress : AppColors.accent
    implicitHeight: column.implicitHeight + 24
    radius: 14
    color: AppColors.panel
    clip: true

    FocusTarget {
        name: [card.text, card.timeText].filter((part) => part.length > 0).map((part) => DisplayText.isolated(part)).join("، ")
        radius: card.radius
        onActivated: card.editRequested()
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        // A drag that no view took over (a page or list already at its end) is no tap.
        property point pressedAt
        onPressed: (mouse) => pressedAt = Qt.point(mouse.x, mouse.y)
        onClicked: (mouse) => {
            const limit = Qt.styleHints.startDragDistance
            if (Math.abs(mouse.x - pressedAt.x) <= limit && Math.abs(mouse.y - pressedAt.y) <= limit)
                card.editRequested()
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 4
        color: card.kindColor
    }
    ColumnLayout {
        id: column
        x: 18
        y: 12
        width: parent.width - 30
        spacing: 6
        Label {
            objectName: "noteText"
            Layout.fillWidth: true
            text: DisplayText.line(card.text)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppColors.text
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Icon {
                name: card.mistake ? "lightbulb" : "edit_note"
                size: 16
                color: card.kindColor
            }
            Label {
                objectName: "noteTime"
                text: card.timeText
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: AppColors.muted
            }
            UnsentMark {
                objectName: "noteUnsent"
                visible: card.unsent
            }
            Item { Layout.fillWidth: true }
            IconButton {
                objectName: "noteMenuButton"
                iconName: "more_vert"
                iconColor: AppColors.muted
                tip: JournalTexts.optionsTooltip
                implicitWidth: 36
                implicitHeight: 36
                onClicked: menu.popup()
                Menu {
                    id: menu
                    MenuItem {
                        objectName: "noteMenuEdit"
                        text: JournalTexts.editAction
                        onTriggered: card.editRequested()
                    }
                    MenuItem {
                        id: deleteItem
                        objectName: "noteMenuDelete"
                        text: JournalTexts.deleteAction
                        onTriggered: card.deleteRequested()
                        contentItem: Label {
                            text: deleteItem.text
                            textFormat: Text.PlainText
                            color: AppColors.danger
                            leftPadding: 12
                            rightPadding: 12
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }
        }
    }
}
