import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The note editor: a new entry of a kind on the shown day, or an entry's new text. The text is plain, at most
// 2000 code points as the counter counts: typing past the limit is refused and a paste keeps what fits, while
// a longer stored entry (from the service) opens whole and stays so until the user shortens it. Saving needs
// some text besides blanks, stores nothing when the text is the one the editor opened with, and closes the
// sheet only once the entry is stored.
BottomSheet {
    id: sheet
    heading: sheet.model ? sheet.model.editorTitle(sheet.kind, sheet.isNew) : ""
    property NotesModel model
    property int kind: 0
    property string noteId
    // The text the editor opened with.
    property string openedText
    readonly property bool isNew: noteId.length === 0

    function openNew(kind) {
        sheet.kind = kind
        noteId = ""
        openedText = ""
        textLimit.load("")
        open()
    }
    function openEdit(noteId, kind, text) {
        sheet.kind = kind
        sheet.noteId = noteId
        openedText = text
        textLimit.load(text)
        open()
    }
    function save() {
        if (!saveButton.enabled)
            return
        const stored = isNew ? model.add(kind, field.text) : model.edit(noteId, openedText, field.text)
        if (stored)
            close()
    }

    onOpened: field.forceActiveFocus()

    ColumnLayout {
        width: parent.width
        spacing: 10
        Label {
            objectName: "noteEditorTitle"
            text: sheet.heading
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 17
            color: AppColors.text
        }
        ScrollView {
            id: scroller
            Layout.fillWidth: true
            readonly property real line: field.font.pixelSize * 1.7
            Layout.preferredHeight: Math.min(Math.max(field.contentHeight, 4 * line), 10 * line) + field.topPadding
                                    + field.bottomPadding
            TextArea {
                id: field
                objectName: "noteField"
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                placeholderText: sheet.model ? sheet.model.editorHint(sheet.kind) : ""
                color: AppColors.text
                // A TextArea has no length limit of its own.
                InputLimit {
                    id: textLimit
                    limit: JournalSheets.noteLimit
                }
            }
        }
        Label {
            objectName: "noteCounter"
            Layout.alignment: Qt.AlignLeft
            text: JournalSheets.counter(field.text, JournalSheets.noteLimit)
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: AppColors.muted
        }
        AccentButton {
            id: saveButton
            objectName: "saveNote"
            Layout.fillWidth: true
            iconName: "check"
            text: JournalTexts.save
            enabled: field.text.trim().length > 0
            onClicked: sheet.save()
        }
    }
}
