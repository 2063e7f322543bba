import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The devices signed in to the account, each but this one with a way to sign it out (or all of them at once),
// the privacy facts with a link to the full page, and the way to account deletion.
FocusScope {
    id: page
    objectName: "privacyScreen"
    property alias sessions: sessionState

    function close() {
        const window = ApplicationWindow.window
        if (window)
            window.popPage()
    }
    Keys.onEscapePressed: close()

    SessionList {
        id: sessionState
        Component.onCompleted: load()
    }

    // The question before a device is signed out; `action` runs only on a confirmation.
    ConfirmDialog {
        id: confirm
        objectName: "sessionConfirm"
        property var action: null
        confirmText: SettingsTexts.sessionClose
        cancelText: SettingsTexts.cancel
        danger: true
        onAccepted: {
            const run = action
            action = null
            if (run)
                run()
        }
        onRejected: action = null
    }
    function ask(title, text, action) {
        confirm.title = title
        confirm.text = text
        confirm.action = action
        confirm.open()
    }
    function closeSession(id) {
        ask(SettingsTexts.closeOneTitle,
            SettingsTexts.closeOneOpen + DisplayText.isolated(sessionState.titleOf(id)) + SettingsTexts.closeOneClose + "\n"
            + SettingsTexts.closeOneDetail,
            () => sessionState.close(id))
    }
    function closeOthers() {
        ask(SettingsTexts.closeOthers, SettingsTexts.closeOthersQuestion, () => sessionState.closeOthers())
    }

    component Fact: RowLayout {
        property string iconName
        property string text
        Layout.fillWidth: true
        spacing: 10
        Icon {
            Layout.alignment: Qt.AlignTop
            name: parent.iconName
            size: 20
            color: AppColors.accent
        }
        Label {
            Layout.fillWidth: true
            text: parent.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeight: 1.7
            color: AppColors.textSoft
        }
    }

    AppBackground {
        anchors.fill: parent
        darkOverlay: 0.78
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SettingsPageBar {
            title: SettingsTexts.privacyCardTitle
            onBackRequested: page.close()
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: column.implicitHeight + 32
            clip: true
            ScrollBar.vertical: ScrollBar {}
            // Pulled down past the top: the list is asked again.
            onDragEnded: if (contentY < -64) sessionState.load()

            BusyIndicator {
                objectName: "refreshSpinner"
                anchors.horizontalCenter: parent.horizontalCenter
                y: -scroller.contentY - height - 4
                visible: sessionState.loading && sessionState.loaded
                running: visible
                width: 28
                height: 28
            }

            ColumnLayout {
                id: column
                x: 16
                y: 8
                width: scroller.width - 32
                spacing: 12

                SectionCard {
                    objectName: "sessionsCard"
                    Layout.fillWidth: true
                    title: SettingsTexts.sessionsTitle
                    icon: "devices"
                    ColumnLayout {
                        width: parent.width
                        spacing: 10
                        Label {
                            Layout.fillWidth: true
                            text: SettingsTexts.sessionsNote
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 12
                            color: AppColors.muted
                        }
                        Label {
                            objectName: "sessionsError"
                            visible: sessionState.error.length > 0
                            Layout.fillWidth: true
                            text: sessionState.error
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppColors.danger
                        }
                        BusyIndicator {
                            objectName: "sessionsSpinner"
                            visible: sessionState.error.length === 0 && !sessionState.loaded
                            running: visible
                            Layout.alignment: Qt.AlignHCenter
                        }
                        Repeater {
                            model: sessionState.error.length === 0 ? sessionState.sessions : []
                            delegate: Rectangle {
                                id: tile
                                required property var modelData
                                objectName: "sessionTile"
                                Layout.fillWidth: true
                                implicitHeight: tileRow.implicitHeight + 24
                                radius: 14
                                color: AppColors.surfaceRaised
                                border.color: modelData.current ? AppColors.accent : AppColors.border
                                RowLayout {
                                    id: tileRow
                                    x: 12
                                    y: 12
                                    width: parent.width - 24
                                    spacing: 12
                                    Icon {
                                        Layout.alignment: Qt.AlignTop
                                        name: tile.modelData.web ? "language" : "smartphone"
                                        color: tile.modelData.current ? AppColors.accent : AppColors.muted
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Label {
                                            objectName: "sessionTitle"
                                            Layout.fillWidth: true
                                            text: tile.modelData.title
                                            textFormat: Text.PlainText
                                            // At the start of the line also for a Latin device name.
                                            horizontalAlignment: Text.AlignLeft
                                            elide: Text.ElideRight
                                            font.bold: true
                                            color: AppColors.text
                                        }
                                        Label {
                                            visible: tile.modelData.details.length > 0
                                            Layout.fillWidth: true
                                            text: tile.modelData.details
                                            textFormat: Text.PlainText
                                            horizontalAlignment: Text.AlignLeft
                                            elide: Text.ElideRight
                                            font.pixelSize: 12
                                            color: AppColors.muted
                                        }
                                        Label {
                                            objectName: "sessionActivity"
                                            Layout.fillWidth: true
                                            text: tile.modelData.activity
                                            textFormat: Text.PlainText
                                            font.pixelSize: 12
                                            color: tile.modelData.current ? AppColors.primaryLight : AppColors.muted2
                                        }
                                        Label {
                                            Layout.fillWidth: true
                                            text: tile.modelData.signedIn
                                            textFormat: Text.PlainText
                                            font.pixelSize: 12
                                            color: AppColors.muted2
                                        }
                                    }
                                    Button {
                                        id: closeButton
                                        objectName: "sessionClose"
                                        visible: !tile.modelData.current
                                        flat: true
                                        text: SettingsTexts.sessionClose
                                        contentItem: Label {
                                            text: closeButton.text
                                            textFormat: Text.PlainText
                                            color: AppColors.danger
                                            horizontalAlignment: Text.AlignHCenter
                                            verticalAlignment: Text.AlignVCenter
                                        }
                                        onClicked: page.closeSession(tile.modelData.id)
                                    }
                                }
                            }
                        }
                        OutlineAction {
                            objectName: "closeOthersButton"
                            visible: sessionState.hasOthers
                            Layout.fillWidth: true
                            iconName: "logout"
                            tint: AppColors.danger
                            text: SettingsTexts.closeOthers
                            onClicked: page.closeOthers()
                        }
                    }
                }

                SectionCard {
                    Layout.fillWidth: true
                    title: SettingsTexts.privacyTitle
                    icon: "privacy_tip"
                    ColumnLayout {
                        width: parent.width
                        spacing: 10
                        Fact { iconName: "lock"; text: SettingsTexts.factLogin }
                        Fact { iconName: "phone_iphone"; text: SettingsTexts.factDevice }
                        Fact { iconName: "visibility_off"; text: SettingsTexts.factShare }
                        Fact { iconName: "delete_forever"; text: SettingsTexts.factDelete }
                        Button {
                            id: privacyLink
                            objectName: "privacyLink"
                            flat: true
                            text: SettingsTexts.privacyLink
                            contentItem: RowLayout {
                                spacing: 6
                                Icon {
                                    name: "open_in_new"
                                    size: 18
                                    color: AppColors.accent
                                }
                                Label {
                                    text: privacyLink.text
                                    textFormat: Text.PlainText
                                    color: AppColors.accent
                                }
                            }
                            onClicked: settingsModel.openPrivacyPage()
                        }
                    }
                }

                SectionCard {
                    Layout.fillWidth: true
                    title: SettingsTexts.deleteTitle
                    icon: "warning"
                    ColumnLayout {
                        width: parent.width
                        spacing: 10
                        Label {
                            Layout.fillWidth: true
                            text: SettingsTexts.deleteNote
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppColors.muted
                        }
                        OutlineAction {
                            objectName: "deleteAccountButton"
                            Layout.fillWidth: true
                            iconName: "delete"
                            tint: AppColors.danger
                            text: SettingsTexts.deleteTitle
                            onClicked: {
                                const window = ApplicationWindow.window
                                if (window)
                                    window.pushPageAt(Qt.resolvedUrl("DeleteAccountScreen.qml"))
                            }
                        }
                    }
                }
            }
        }
    }

    SettingsModel {
        id: settingsModel
    }
}
