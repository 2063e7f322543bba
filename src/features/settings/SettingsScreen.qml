import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The settings tab: one scrolling column of cards that sum up the account and the user's choices and lead to
// the pages where they are changed. It keeps nothing of its own; every value follows the state it watches.
// A row whose page is not part of this build is left out.
Item {
    id: screen
    objectName: "settingsScreen"
    property alias model: settings

    readonly property url azanPage: Qt.resolvedUrl("../azan/AzanSettingsScreen.qml")
    readonly property url musicPlayerPage: Qt.resolvedUrl("../music/MusicPlayerScreen.qml")
    readonly property url musicPage: Qt.resolvedUrl("../music/MusicScreen.qml")
    readonly property var backgroundMusic: App.backgroundMusic === undefined ? null : App.backgroundMusic

    function push(address, properties) {
        const window = ApplicationWindow.window
        if (window)
            window.pushPageAt(address, properties || {})
    }
    function openProfile() {
        const window = ApplicationWindow.window
        if (window)
            window.openProfileEditor()
    }
    // The long press on the version line: a birthday greeting 10 s from now, where the birthday test exists.
    function runBirthdayTest() {
        const birthday = App.birthday
        if (birthday === undefined || birthday === null)
            return
        // A refused test has told why already; the preview's promise would stand over it.
        if (birthday.runTest())
            Messages.showMessage(SettingsTexts.birthdayTest)
    }

    SettingsModel {
        id: settings
    }

    Flickable {
        id: scroller
        objectName: "settingsScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 12

            YearQuoteCard {
                Layout.fillWidth: true
                Layout.bottomMargin: visible ? 0 : -12
            }

            SectionCard {
                objectName: "accountCard"
                Layout.fillWidth: true
                title: SettingsTexts.accountTitle
                icon: "person"
                ColumnLayout {
                    width: parent.width
                    spacing: 2
                    ItemDelegate {
                        id: avatarRow
                        objectName: "avatarRow"
                        Layout.fillWidth: true
                        padding: 4
                        Accessible.name: settings.name
                        background: Rectangle {
                            radius: 12
                            color: avatarRow.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.10) : "transparent"
                        }
                        contentItem: RowLayout {
                            spacing: 12
                            UserAvatar {
                                radius: 26
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    objectName: "accountName"
                                    Layout.fillWidth: true
                                    text: DisplayText.line(settings.name)
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.bold: true
                                    color: AppColors.text
                                }
                                Label {
                                    text: SettingsTexts.avatarSubtitle
                                    textFormat: Text.PlainText
                                    font.pixelSize: 12
                                    color: AppColors.muted
                                }
                            }
                            Icon {
                                name: "chevron_left"
                                size: 20
                                color: AppColors.muted
                            }
                        }
                        onClicked: screen.openProfile()
                    }
                    SettingsRow {
                        objectName: "profileRow"
                        label: SettingsTexts.profileRow
                        value: settings.profileSummary
                        onClicked: screen.openProfile()
                    }
                    SettingsRow {
                        objectName: "phoneRow"
                        label: SettingsTexts.phoneRow
                        value: settings.phone
                        leads: false
                    }
                    SettingsRow {
                        objectName: "memberSinceRow"
                        visible: settings.memberSince.length > 0
                        label: SettingsTexts.memberSinceRow
                        value: settings.memberSince
                        leads: false
                    }
                    SettingsRow {
                        objectName: "previousVisitRow"
                        label: SettingsTexts.previousVisitRow
                        value: settings.previousVisit
                        leads: false
                    }
                }
            }

            SectionCard {
                objectName: "themeCard"
                Layout.fillWidth: true
                title: SettingsTexts.themeTitle
                icon: "contrast"
                ColumnLayout {
                    width: parent.width
                    spacing: 8
                    // The three choices as one segmented button, the current one selected, no tick.
                    SegmentedButton {
                        objectName: "themeChoice"
                        Layout.fillWidth: true
                        namePrefix: "theme_"
                        segments: [
                            { value: "dark", label: SettingsTexts.themeDark, icon: "dark_mode" },
                            { value: "light", label: SettingsTexts.themeLight, icon: "light_mode" },
                            { value: "system", label: SettingsTexts.themeSystem, icon: "brightness_auto" }
                        ]
                        current: ThemeController.choice
                        onChosen: (value) => ThemeController.choose(value)
                    }
                    Label {
                        objectName: "themeSystemNote"
                        visible: ThemeController.choice === "system"
                        Layout.fillWidth: true
                        text: SettingsTexts.themeSystemNote
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        color: AppColors.muted
                    }
                }
            }

            ReminderHealthCard {
                Layout.fillWidth: true
                model: settings
            }

            SectionCard {
                objectName: "azanCard"
                visible: settings.pageExists(screen.azanPage)
                Layout.fillWidth: true
                title: SettingsTexts.azanTitle
                icon: "mosque"
                ColumnLayout {
                    width: parent.width
                    SettingsRow {
                        objectName: "azanRow"
                        label: SettingsTexts.azanRow
                        value: settings.azanSummary
                        onClicked: screen.push(screen.azanPage)
                    }
                }
            }

            SectionCard {
                objectName: "personalCard"
                Layout.fillWidth: true
                title: SettingsTexts.personalTitle
                icon: "palette"
                ColumnLayout {
                    width: parent.width
                    spacing: 2
                    SettingsRow {
                        objectName: "alarmSoundRow"
                        label: SettingsTexts.alarmSoundRow
                        value: settings.soundValue
                        onClicked: screen.push(Qt.resolvedUrl("MediaPickerScreen.qml"), { kind: "sound" })
                    }
                    SettingsRow {
                        objectName: "backgroundRow"
                        label: SettingsTexts.backgroundRow
                        value: settings.backgroundValue
                        onClicked: screen.push(Qt.resolvedUrl("MediaPickerScreen.qml"), { kind: "background" })
                    }
                    SettingsRow {
                        objectName: "musicPlayerRow"
                        visible: settings.pageExists(screen.musicPlayerPage)
                        label: SettingsTexts.musicPlayerRow
                        value: SettingsTexts.musicPlayerValue
                        onClicked: screen.push(screen.musicPlayerPage, { embedded: false })
                    }
                    SettingsRow {
                        objectName: "backgroundMusicRow"
                        visible: settings.pageExists(screen.musicPage)
                        label: SettingsTexts.backgroundMusicRow
                        value: screen.backgroundMusic && screen.backgroundMusic.isOn
                               ? (screen.backgroundMusic.title || SettingsTexts.valueOn) : SettingsTexts.valueOff
                        onClicked: screen.push(screen.musicPage)
                    }
                }
            }

            SectionCard {
                objectName: "privacyCard"
                Layout.fillWidth: true
                title: SettingsTexts.privacyCardTitle
                icon: "shield"
                ColumnLayout {
                    width: parent.width
                    SettingsRow {
                        objectName: "privacyRow"
                        label: SettingsTexts.privacyRow
                        onClicked: screen.push(Qt.resolvedUrl("PrivacySecurityScreen.qml"))
                    }
                }
            }

            SupportCard {
                Layout.fillWidth: true
                model: settings
            }

            OutlineAction {
                objectName: "signOutButton"
                Layout.fillWidth: true
                iconName: "logout"
                tint: AppColors.danger
                text: SettingsTexts.signOut
                onClicked: settings.signOut()
            }

            Label {
                objectName: "versionLine"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 4
                text: settings.versionText
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: AppColors.muted3
                MouseArea {
                    anchors.fill: parent
                    onPressAndHold: screen.runBirthdayTest()
                }
            }
        }
    }
}
