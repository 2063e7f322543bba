import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The books tab: the books being read, then the finished ones, each under its heading; a tap sets the page
// reached, the card's menu edits, starts again or deletes; the floating button adds a book.
FocusScope {
    id: screen
    property alias model: booksModel
    property alias bookSheet: bookSheet
    property alias pageSheet: pageSheet

    BooksModel {
        id: booksModel
        objectName: "booksModel"
        controller: App.books
    }

    PlainListView {
        id: list
        objectName: "booksList"
        anchors.fill: parent
        readonly property real side: 16
        topMargin: 12
        bottomMargin: 100
        spacing: 8
        clip: true
        model: booksModel

        delegate: Item {
            id: entry
            required property var model
            x: list.side
            width: list.width - 2 * list.side
            height: entry.model.kind === "book" ? card.implicitHeight : label.implicitHeight
            Label {
                id: label
                objectName: "booksHeading"
                visible: entry.model.kind === "label"
                width: parent.width
                topPadding: 8
                bottomPadding: 2
                text: entry.model.label
                textFormat: Text.PlainText
                font.bold: true
                color: AppColors.primaryLight
            }
            BookCard {
                id: card
                objectName: "book_" + entry.model.bookId
                visible: entry.model.kind === "book"
                width: parent.width
                bookId: entry.model.bookId
                bookTitle: entry.model.title
                author: entry.model.author
                finished: entry.model.finished
                unsent: entry.model.unsent
                progress: entry.model.progress
                percentText: entry.model.percentText
                pagesText: entry.model.pagesText
                onTapped: pageSheet.openFor(bookId)
                onChosen: (value) => screen.more(bookId, value)
            }
        }

        footer: JournalEmpty {
            objectName: "noBooks"
            x: list.side
            width: list.width - 2 * list.side
            visible: booksModel.empty
            height: visible ? implicitHeight : 0
            iconName: "auto_stories"
            line: JournalTexts.noBooksLine
            hint: JournalTexts.noBooksHint
        }
    }

    function more(bookId, value) {
        if (value === "edit") {
            bookSheet.openEdit(bookId)
        } else if (value === "again") {
            booksModel.readAgain(bookId)
        } else if (value === "delete") {
            deleteDialog.bookId = bookId
            deleteDialog.title = booksModel.deleteQuestion(bookId)
            deleteDialog.open()
        }
    }

    JournalFab {
        objectName: "newBookButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        label: JournalTexts.newBook
        iconName: "add"
        onClicked: bookSheet.openNew()
    }

    BookSheet {
        id: bookSheet
        objectName: "bookSheet"
        model: booksModel
    }
    PageSheet {
        id: pageSheet
        objectName: "pageSheet"
        model: booksModel
    }
    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteBookDialog"
        property string bookId
        cancelText: JournalTexts.cancel
        confirmText: JournalTexts.deleteAction
        danger: true
        property bool removed: false
        onAccepted: {
            removed = true
            booksModel.remove(bookId)
        }
        // The deleted book's card is gone with the focus it would have had back: the list takes it, on its
        // first card, or the new-book button when no book is left.
        onClosed: {
            if (!removed)
                return
            removed = false
            Qt.callLater(() => KeyboardFocus.focusFirst(list) || KeyboardFocus.focusFirst(screen))
        }
    }
}
