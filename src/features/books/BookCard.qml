import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// One book: its icon, title and author, the unsent mark and the menu (edit, read again when finished,
// delete), a progress bar, and the pages line with the percentage. A tap sets the page reached.
SectionCard {
    id: card
    property string bookId
    property string bookTitle
    property string author
    property bool finished: false
    property bool unsent: false
    property real progress: 0
    property string percentText
    property string pagesText
    signal tapped()
    signal chosen(string value)

    padding: 12
    highlighted: finished

    FocusTarget {
        objectName: "bookCardTarget"
        name: [card.bookTitle, card.author, card.pagesText].filter((part) => part.length > 0)
            .map((part) => DisplayText.isolated(part)).join("، ")
        onActivated: card.tapped()
    }
    MouseArea {
        width: parent.width
        height: column.implicitHeight
        cursorShape: Qt.PointingHandCursor
        // A drag that no view took over (a page or list already at its end) is no tap.
        property point pressedAt
        onPressed: (mouse) => pressedAt = Qt.point(mouse.x, mouse.y)
        onClicked: (mouse) => {
            const limit = Qt.styleHints.startDragDistance
            if (Math.abs(mouse.x - pressedAt.x) <= limit && Math.abs(mouse.y - pressedAt.y) <= limit)
                card.tapped()
        }
    }
    ColumnLayout {
        id: column
        width: parent.width
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Icon {
                name: card.finished ? "emoji_events" : "auto_stories"
                size: 26
                color: AppColors.accent
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    objectName: "bookTitle"
                    Layout.fillWidth: true
                    text: DisplayText.line(card.bookTitle)
                    textFormat: Text.PlainText
                    font.bold: true
                    elide: Text.ElideRight
                    color: AppColors.text
                }
                Label {
                    visible: card.author.length > 0
                    Layout.fillWidth: true
                    text: DisplayText.line(card.author)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: AppColors.muted
                }
            }
            UnsentMark {
                visible: card.unsent
            }
            IconButton {
                objectName: "bookMenuButton"
                iconName: "more_vert"
                iconColor: AppColors.muted
                tip: JournalTexts.optionsTooltip
                implicitWidth: 36
                implicitHeight: 36
                onClicked: menu.popup()
                Menu {
                    id: menu
                    MenuItem {
                        objectName: "bookMenuEdit"
                        text: JournalTexts.editAction
                        onTriggered: card.chosen("edit")
                    }
                    MenuItem {
                        objectName: "bookMenuAgain"
                        text: JournalTexts.readAgain
                        visible: card.finished
                        height: visible ? implicitHeight : 0
                        onTriggered: card.chosen("again")
                    }
                    MenuItem {
                        id: deleteItem
                        objectName: "bookMenuDelete"
                        text: JournalTexts.deleteAction
                        onTriggered: card.chosen("delete")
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
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 6
            radius: 3
            color: AppColors.border
            Rectangle {
                objectName: "bookProgress"
                anchors.left: parent.left
                height: parent.height
                width: parent.width * Math.max(0, Math.min(1, card.progress))
                radius: 3
                color: AppColors.accent
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "bookPages"
                Layout.fillWidth: true
                text: card.pagesText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 13
                color: AppColors.textSoft
            }
            Label {
                objectName: "bookPercent"
                text: card.percentText
                textFormat: Text.PlainText
                font.bold: true
                color: AppColors.accent
            }
        }
    }
}
