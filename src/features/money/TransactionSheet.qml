import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// A new transaction or one being changed: the kind, the amount (digits only, at most 15 typed), an optional note
// and the date; and, when editing, the delete button with its confirmation. A new one starts on today's date,
// which follows midnight until a date is picked. An edit writes only the fields the user changed: a stored
// amount the field could not take (a negative one, or one past 10^15, from the service) and a stored note past
// the limit open whole and stay as stored unless changed. The sheet closes only once the change is stored.
BottomSheet {
    id: sheet
    heading: sheet.isNew ? JournalTexts.newTransaction : JournalTexts.editTransaction
    property MoneyModel model
    property string transactionId
    property string kind: "deposit"
    property string pickedDate
    // The stored record the sheet opened with (MoneyModel.record), for an edit.
    property var openedRecord: ({})
    readonly property bool isNew: transactionId.length === 0
    readonly property bool deposit: kind === "deposit"
    readonly property color tint: deposit ? AppColors.accent : AppColors.danger
    readonly property string date: pickedDate.length > 0 ? pickedDate : (model ? model.todayKey : "")

    function openNew(kind) {
        transactionId = ""
        sheet.kind = kind
        pickedDate = ""
        openedRecord = ({})
        amountLimit.load("")
        noteLimit.load("")
        dateField.shownKey = date
        open()
    }
    function openEdit(transactionId) {
        const stored = model.record(transactionId)
        if (!stored.kind)
            return
        sheet.transactionId = transactionId
        openedRecord = stored
        kind = stored.kind
        pickedDate = stored.date
        amountLimit.load(stored.amount)
        noteLimit.load(stored.note)
        dateField.shownKey = date
        open()
    }
    function save() {
        if (!saveButton.enabled)
            return
        const stored = isNew ? model.add(kind, amountField.text, date, noteField.text)
                             : model.edit(transactionId, openedRecord, kind, amountField.text, date, noteField.text)
        if (stored)
            close()
    }

    onOpened: if (isNew) amountField.forceActiveFocus()
    onDateChanged: if (pickedDate.length === 0) dateField.shownKey = date

    ColumnLayout {
        width: parent.width
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "transactionTitle"
                Layout.fillWidth: true
                text: sheet.heading
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 17
                color: AppColors.text
            }
            IconButton {
                objectName: "deleteTransaction"
                visible: !sheet.isNew
                iconName: "delete_outline"
                iconColor: AppColors.danger
                tip: JournalTexts.deleteAction
                onClicked: deleteDialog.open()
            }
        }

        // The kind as a segmented button, no tick; the colours below follow the chosen kind.
        SegmentedButton {
            objectName: "kindChoice"
            Layout.fillWidth: true
            namePrefix: "kind_"
            segments: [
                { value: "deposit", icon: "south_west", label: JournalTexts.depositKind },
                { value: "withdraw", icon: "north_east", label: JournalTexts.withdrawKind }
            ]
            current: sheet.kind
            onChosen: (value) => sheet.kind = value
        }

        Label {
            text: JournalTexts.amountLabel
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: AppColors.muted
        }
        TextField {
            id: amountField
            objectName: "amountField"
            Layout.fillWidth: true
            placeholderText: JournalTexts.amountHint
            inputMethodHints: Qt.ImhDigitsOnly
            font.pixelSize: 22
            font.bold: true
            color: sheet.tint
            danger: !sheet.deposit
            // The suffix stands at the end of the field (the left, right to left).
            leftPadding: amountSuffix.implicitWidth + 24
            Accessible.name: JournalTexts.amountLabel
            // Only 0-9 and ۰-۹, at most 15 of them, also when pasted.
            InputLimit {
                id: amountLimit
                limit: 15
                digits: true
            }
            onAccepted: sheet.save()
            Label {
                id: amountSuffix
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 14
                font.bold: false
                text: JournalTexts.toman
                textFormat: Text.PlainText
                color: AppColors.muted
            }
        }
        Label {
            objectName: "amountLine"
            text: JournalSheets.amountLine(amountField.text)
            textFormat: Text.PlainText
            font.bold: true
            color: sheet.deposit ? AppColors.primaryLight : AppColors.danger
        }

        Label {
            text: JournalTexts.moneyNoteLabel
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: AppColors.muted
        }
        TextField {
            id: noteField
            objectName: "moneyNoteField"
            Layout.fillWidth: true
            placeholderText: sheet.deposit ? JournalTexts.depositNoteHint : JournalTexts.withdrawNoteHint
            Accessible.name: JournalTexts.moneyNoteLabel
            onAccepted: focus = false
            InputLimit {
                id: noteLimit
                limit: JournalSheets.moneyNoteLimit
            }
        }
        Label {
            Layout.alignment: Qt.AlignLeft
            visible: noteField.activeFocus
            text: JournalSheets.counter(noteField.text, JournalSheets.moneyNoteLimit)
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: AppColors.muted
        }

        Label {
            text: JournalTexts.dateLabel
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: AppColors.muted
        }
        JalaliDateField {
            id: dateField
            objectName: "transactionDate"
            Layout.fillWidth: true
            label: JournalTexts.dateLabel
            hint: JournalTexts.dateHint
            // Ten years back to one year ahead; a field without a date opens at the current year.
            minYearsBack: -1
            maxYearsBack: 10
            initialYearsBack: 0
            onPicked: (dateKey) => sheet.pickedDate = dateKey
        }

        AccentButton {
            id: saveButton
            objectName: "saveTransaction"
            Layout.fillWidth: true
            danger: !sheet.deposit
            iconName: "check"
            text: sheet.isNew ? JournalTexts.recordPrefix + (sheet.deposit ? JournalTexts.depositKind : JournalTexts.withdrawKind)
                              : JournalTexts.save
            enabled: sheet.isNew ? JournalSheets.canSaveAmount(amountField.text)
                                 : JournalSheets.canSaveEditedAmount(sheet.openedRecord.amount || "", amountField.text)
            onClicked: sheet.save()
        }
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteTransactionDialog"
        title: JournalTexts.deleteTransactionQuestion
        cancelText: JournalTexts.cancel
        confirmText: JournalTexts.deleteAction
        danger: true
        onAccepted: {
            if (sheet.opened && sheet.model.remove(sheet.transactionId))
                sheet.close()
        }
    }
}
