import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// Adds or edits one column: its start and end (picked in the 24-hour form) and an optional title. Saving
// refuses an end that is not after the start and stays open; otherwise it stores the column and closes.
Dialog {
    id: dialog
    property alias draft: draft

    function openNew(space) {
        draft.startNew(space)
        titleField.text = ""
        open()
    }
    function openEdit(columnId) {
        draft.load(columnId)
        titleField.text = draft.title
        open()
    }

    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 400, 420)
    title: draft.dialogTitle
    Material.accent: AppColors.accent

    ColumnDraft {
        id: draft
        objectName: "columnDraft"
        planner: App.planner
    }

    contentItem: ColumnLayout {
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Repeater {
                model: [true, false]
                delegate: Button {
                    required property bool modelData
                    objectName: modelData ? "startButton" : "endButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    // An outlined button: the accent line, primaryLight bold text.
                    text: modelData ? draft.startButton : draft.endButton
                    onClicked: {
                        timePicker.isStart = modelData
                        timePicker.openAt(draft.pickerHour(modelData), draft.pickerMinute(modelData))
                    }
                }
            }
        }
        Item { implicitHeight: 14 }
        Label {
            text: draft.texts.titleLabel
            textFormat: Text.PlainText
            color: AppColors.muted
            font.pixelSize: 12
        }
        TextField {
            id: titleField
            objectName: "columnTitle"
            Layout.fillWidth: true
            placeholderText: draft.texts.titleHint
            Accessible.name: draft.texts.titleLabel
            maximumLength: draft.titleLimit
            onTextChanged: draft.title = text
            onAccepted: dialog.save()
        }
        Label {
            Layout.alignment: Qt.AlignLeft
            text: draft.titleCounter
            textFormat: Text.PlainText
            color: AppColors.muted
            font.pixelSize: 11
        }
    }

    function save() {
        if (draft.save())
            close()
    }

    footer: DialogButtonBox {
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        Button {
            objectName: "cancelColumn"
            text: draft.texts.cancel
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "saveColumn"
            text: draft.texts.save
            flat: true
            onClicked: dialog.save()
        }
    }

    // The one time picker of the program, the same as the task editor's: wheels, mouse wheel and Up/Down.
    TimePickerDialog {
        id: timePicker
        objectName: "columnTimePicker"
        property bool isStart: true
        title: draft.texts.pickTime
        onPicked: (hour, minute) => draft.pick(isStart, hour, minute)
    }
}
