import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// Asks a playlist's name: "new playlist" when it starts empty, "rename" when it starts with the old name. At most
// 40 characters; Save or Enter answers the trimmed name, and a blank one counts as no answer.
Dialog {
    id: dialog
    objectName: "playlistNameDialog"
    readonly property int limit: 40
    property var onAnswered: null

    // Opens the dialog; `answered(name)` is called once with a non-blank trimmed name, never on cancel.
    function ask(initial, answered) {
        onAnswered = answered
        nameField.text = initial || ""
        title = nameField.text.length > 0 ? MusicTexts.renameTitle : MusicTexts.newPlaylist
        open()
    }
    function save() {
        const name = nameField.text.trim()
        const answered = onAnswered
        onAnswered = null
        close()
        if (name.length > 0 && answered)
            answered(name)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    width: Math.min(380, (parent ? parent.width : 380) - 32)
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.accent: AppColors.accent
    onOpened: nameField.forceActiveFocus()
    onAccepted: save()
    background: Rectangle {
        color: AppColors.panel
        radius: 18
        border.color: AppColors.borderSoft
    }
    header: Label {
        text: dialog.title
        textFormat: Text.PlainText
        padding: 20
        bottomPadding: 0
        font.pixelSize: 17
        font.bold: true
        color: AppColors.text
    }
    contentItem: ColumnLayout {
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        spacing: 4
        TextField {
            id: nameField
            objectName: "playlistNameField"
            Layout.fillWidth: true
            placeholderText: MusicTexts.nameHint
            maximumLength: dialog.limit
            onAccepted: dialog.save()
        }
        Label {
            objectName: "playlistNameCounter"
            Layout.alignment: Qt.AlignLeft
            text: MusicFormat.persianDigits(nameField.length + "/" + dialog.limit)
            color: AppColors.muted
            font.pixelSize: 11
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                objectName: "playlistNameCancel"
                flat: true
                text: MusicTexts.cancel
                onClicked: dialog.close()
            }
            AccentButton {
                objectName: "playlistNameSave"
                text: MusicTexts.save
                onClicked: dialog.save()
            }
        }
    }
}
