import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// Deletes the account for good in two steps: the user confirms they understand and asks for a code by text
// message, then types it. Once the service confirms, the root goes back to its first page and this device is
// signed out (that part runs even when this page was closed first).
FocusScope {
    id: page
    objectName: "deleteAccountScreen"
    property alias deletion: deletionState

    function close() {
        const window = ApplicationWindow.window
        if (window)
            window.popPage()
    }
    Keys.onEscapePressed: close()

    AccountDeletion {
        id: deletionState
        onAccountDeleted: {
            const window = page.ApplicationWindow.window
            if (window)
                window.popToFirstPage()
        }
        // The code field takes the keyboard as soon as it shows.
        onChanged: if (codeSent && !codeField.activeFocus) codeField.forceActiveFocus()
    }

    AppBackground {
        anchors.fill: parent
        darkOverlay: 0.78
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SettingsPageBar {
            title: SettingsTexts.deleteTitle
            onBackRequested: page.close()
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: column.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                x: 16
                y: 8
                width: scroller.width - 32
                spacing: 12

                SectionCard {
                    Layout.fillWidth: true
                    highlighted: true
                    title: SettingsTexts.irreversible
                    icon: "warning"
                    ColumnLayout {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: [SettingsTexts.loseTasks, SettingsTexts.loseChats, SettingsTexts.loseDevices]
                            delegate: RowLayout {
                                required property string modelData
                                Layout.fillWidth: true
                                spacing: 8
                                Label {
                                    Layout.alignment: Qt.AlignTop
                                    text: "×"
                                    font.bold: true
                                    color: AppColors.danger
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: modelData
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    lineHeight: 1.6
                                    color: AppColors.textSoft
                                }
                            }
                        }
                        CheckBox {
                            id: understoodBox
                            objectName: "understoodBox"
                            Layout.fillWidth: true
                            checked: deletionState.understood
                            enabled: !deletionState.codeSent
                            text: SettingsTexts.understood
                            danger: true
                            onToggled: deletionState.understood = checked
                            wrapMode: Text.Wrap
                        }
                    }
                }

                SectionCard {
                    Layout.fillWidth: true
                    title: SettingsTexts.codeTitle
                    icon: "sms"
                    ColumnLayout {
                        width: parent.width
                        spacing: 12
                        Label {
                            objectName: "codePhoneLine"
                            Layout.fillWidth: true
                            text: deletionState.phoneLine
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppColors.muted
                        }
                        BusyButton {
                            objectName: "sendCodeButton"
                            visible: !deletionState.codeSent
                            Layout.fillWidth: true
                            text: SettingsTexts.sendCode
                            busy: deletionState.busy
                            enabled: deletionState.understood && !deletionState.busy
                            onClicked: deletionState.sendCode()
                        }
                        TextField {
                            id: codeField
                            objectName: "codeField"
                            visible: deletionState.codeSent
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: 22
                            font.letterSpacing: 6
                            inputMethodHints: Qt.ImhDigitsOnly
                            placeholderText: deletionState.codeHint
                            placeholderTextColor: AppColors.muted
                            LayoutMirroring.enabled: false
                            // Only digits of any script, at most the code's length.
                            onTextEdited: {
                                const kept = deletionState.filterCode(text)
                                if (kept !== text)
                                    text = kept
                            }
                            onAccepted: deletionState.deleteAccount(text)
                        }
                        // A centred field hides its placeholder while it has the focus: the hint stands under it too.
                        Label {
                            objectName: "codeHint"
                            visible: deletionState.codeSent
                            Layout.fillWidth: true
                            Layout.topMargin: -8
                            text: deletionState.codeHint
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: 12
                            color: AppColors.muted
                        }
                        Button {
                            id: deleteButton
                            objectName: "deleteForeverButton"
                            visible: deletionState.codeSent
                            Layout.fillWidth: true
                            implicitHeight: 50
                            enabled: !deletionState.busy
                            highlighted: true
                            danger: true
                            text: SettingsTexts.deleteForever
                            contentItem: RowLayout {
                                spacing: 8
                                Item { Layout.fillWidth: true }
                                BusyIndicator {
                                    visible: deletionState.busy
                                    running: visible
                                    implicitWidth: 20
                                    implicitHeight: 20
                                    Material.accent: "white"
                                }
                                Icon {
                                    visible: !deletionState.busy
                                    name: "delete"
                                    size: 20
                                    color: "white"
                                }
                                Label {
                                    text: deleteButton.text
                                    textFormat: Text.PlainText
                                    font.bold: true
                                    color: "white"
                                }
                                Item { Layout.fillWidth: true }
                            }
                            onClicked: deletionState.deleteAccount(codeField.text)
                        }
                        Button {
                            objectName: "resendCodeButton"
                            visible: deletionState.codeSent
                            Layout.alignment: Qt.AlignHCenter
                            flat: true
                            enabled: !deletionState.busy
                            text: SettingsTexts.resendCode
                            onClicked: deletionState.sendCode()
                        }
                    }
                }
            }
        }
    }
}
