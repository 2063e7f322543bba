import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// A new book or one being changed: title, optional author, the page reached and the page count. Saving needs a
// title, 1 to 100,000 pages and a page reached not above them; the first problem is named once the title and
// the page count hold some text. An edit checks and writes only the fields the user changed, so what the
// service stored beyond the sheet's limits (a longer title, an odd page count) stays unless changed. The sheet
// closes only once the book is stored.
BottomSheet {
    id: sheet
    heading: sheet.isNew ? JournalTexts.newBook : JournalTexts.editBook
    property BooksModel model
    property string bookId
    // The stored book the sheet opened with (BooksModel.record), for an edit.
    property var openedRecord: ({})
    readonly property bool isNew: bookId.length === 0
    readonly property string problem: isNew
        ? JournalSheets.bookProblem(titleField.text, totalField.text, currentField.text)
        : JournalSheets.bookEditProblem(openedRecord, titleField.text, authorField.text, totalField.text, currentField.text)

    function openNew() {
        bookId = ""
        openedRecord = ({})
        titleLimit.load("")
        authorLimit.load("")
        currentField.load("")
        totalField.load("")
        open()
    }
    function openEdit(bookId) {
        const stored = model.record(bookId)
        if (stored.title === undefined)
            return
        sheet.bookId = bookId
        openedRecord = stored
        titleLimit.load(stored.title)
        authorLimit.load(stored.author)
        currentField.load(stored.current)
        totalField.load(stored.total)
        open()
    }
    function save() {
        if (!saveButton.enabled)
            return
        const stored = isNew ? model.add(titleField.text, authorField.text, totalField.text, currentField.text)
                             : model.save(bookId, openedRecord, titleField.text, authorField.text, totalField.text, currentField.text)
        if (stored)
            close()
    }

    onOpened: if (isNew) titleField.forceActiveFocus()

    ColumnLayout {
        width: parent.width
        spacing: 10
        Label {
            objectName: "bookSheetTitle"
            text: sheet.heading
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 17
            color: AppColors.text
        }
        Label {
            text: JournalTexts.bookTitleLabel
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: AppColors.muted
        }
        TextField {
            id: titleField
            objectName: "bookTitleField"
            Layout.fillWidth: true
            placeholderText: JournalTexts.bookTitleHint
            Accessible.name: JournalTexts.bookTitleLabel
            onAccepted: authorField.forceActiveFocus()
            InputLimit {
                id: titleLimit
                limit: JournalSheets.bookTitleLimit
            }
        }
        Label {
            text: JournalTexts.authorLabel
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: AppColors.muted
        }
        TextField {
            id: authorField
            objectName: "authorField"
            Layout.fillWidth: true
            Accessible.name: JournalTexts.authorLabel
            onAccepted: currentField.forceActiveFocus()
            InputLimit {
                id: authorLimit
                limit: JournalSheets.authorLimit
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 4
                Label {
                    text: JournalTexts.currentPageLabel
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: AppColors.muted
                }
                PageNumberField {
                    id: currentField
                    objectName: "currentPageField"
                    Layout.fillWidth: true
                    placeholderText: JournalTexts.currentPageHint
                    Accessible.name: JournalTexts.currentPageLabel
                    onAccepted: totalField.forceActiveFocus()
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 4
                Label {
                    text: JournalTexts.totalPagesLabel
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: AppColors.muted
                }
                PageNumberField {
                    id: totalField
                    objectName: "totalPagesField"
                    Layout.fillWidth: true
                    placeholderText: JournalTexts.totalPagesHint
                    Accessible.name: JournalTexts.totalPagesLabel
                    onAccepted: sheet.save()
                }
            }
        }
        Label {
            objectName: "bookProblem"
            Layout.fillWidth: true
            visible: sheet.problem.length > 0 && JournalSheets.showsBookProblem(titleField.text, totalField.text)
            text: sheet.problem
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: AppColors.danger
        }
        AccentButton {
            id: saveButton
            objectName: "saveBook"
            Layout.fillWidth: true
            iconName: "check"
            text: sheet.isNew ? JournalTexts.addBook : JournalTexts.save
            enabled: sheet.problem.length === 0
            onClicked: sheet.save()
        }
    }
}
