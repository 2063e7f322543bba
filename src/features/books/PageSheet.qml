import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The page reached in a book, set by steps, typing or the slider, always within 0..the page count (a count
// below one page, which only the service can send, leaves the steps and the slider still). The sheet closes
// once the page is stored; the page already stored stores nothing.
BottomSheet {
    id: sheet
    heading: JournalSheets.pageQuestion(sheet.bookTitle)
    property BooksModel model
    property string bookId
    property string bookTitle
    property int total: 0
    property int page: 0

    function openFor(bookId) {
        const stored = model.record(bookId)
        if (stored.title === undefined)
            return
        sheet.bookId = bookId
        bookTitle = stored.title
        total = stored.totalPages
        set(stored.currentPage)
        open()
    }
    function set(value) {
        page = JournalSheets.clampPage(value, total)
        pageField.load(JournalSheets.persianNumber(page))
    }
    function save() {
        if (model.setPage(bookId, page))
            close()
    }

    ColumnLayout {
        width: parent.width
        spacing: 12
        Label {
            objectName: "pageSheetTitle"
            Layout.fillWidth: true
            text: sheet.heading
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.bold: true
            font.pixelSize: 17
            color: AppColors.text
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            PageStep {
                objectName: "stepBack"
                label: JournalTexts.stepBack
                enabled: JournalSheets.pageControlsEnabled(sheet.total)
                onClicked: sheet.set(sheet.page - 1)
            }
            PageNumberField {
                id: pageField
                objectName: "pageField"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 22
                font.bold: true
                // The suffix stands at the end of the field (the left, right to left).
                leftPadding: pageSuffix.implicitWidth + 24
                Accessible.name: JournalTexts.currentPageLabel
                // The field keeps what was typed; the page is held to the range.
                onTextEdited: sheet.page = JournalSheets.pageFromText(text, sheet.total)
                onAccepted: sheet.save()
                Label {
                    id: pageSuffix
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: 14
                    font.bold: false
                    text: JournalSheets.pageSuffix(sheet.total)
                    textFormat: Text.PlainText
                    color: AppColors.muted
                }
            }
            PageStep {
                objectName: "stepOne"
                label: JournalTexts.stepOne
                enabled: JournalSheets.pageControlsEnabled(sheet.total)
                onClicked: sheet.set(sheet.page + 1)
            }
            PageStep {
                objectName: "stepTen"
                label: JournalTexts.stepTen
                enabled: JournalSheets.pageControlsEnabled(sheet.total)
                onClicked: sheet.set(sheet.page + 10)
            }
        }
        Slider {
            id: slider
            objectName: "pageSlider"
            Layout.fillWidth: true
            from: 0
            to: Math.max(JournalSheets.pageLimit(sheet.total), 1)
            stepSize: 1
            value: sheet.page
            enabled: JournalSheets.pageControlsEnabled(sheet.total)
            onMoved: sheet.set(Math.round(value))
        }
        AccentButton {
            objectName: "savePage"
            Layout.fillWidth: true
            iconName: JournalSheets.finishesBook(sheet.page, sheet.total) ? "emoji_events" : "check"
            text: JournalSheets.pageSaveText(sheet.page, sheet.total)
            onClicked: sheet.save()
        }
    }
}
