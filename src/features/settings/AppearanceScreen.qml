import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Vorela

// The alarm sound and the background picture: the built-in one, one of the service's, or a file of the user's
// own. A new sound sets every task alarm again.
FocusScope {
    id: screen
    objectName: "appearanceScreen"
    property alias choices: media
    readonly property var appearance: App.appearance

    AppearanceChoices {
        id: media
        Component.onCompleted: loadLists()
    }

    component Choice: ItemDelegate {
        id: row
        property bool selected: false
        property string label
        property string detail
        Layout.fillWidth: true
        implicitHeight: 52
        background: Rectangle {
            radius: 12
            color: row.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.12) : "transparent"
            border.color: row.selected ? AppColors.accent : AppColors.borderSoft
        }
        contentItem: RowLayout {
            spacing: 10
            Icon {
                name: row.selected ? "radio_button_checked" : "radio_button_unchecked"
                color: row.selected ? AppColors.accent : AppColors.muted
            }
            Label {
                Layout.fillWidth: true
                text: row.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppColors.text
            }
            Label {
                visible: row.detail.length > 0
                text: row.detail
                textFormat: Text.PlainText
                color: AppColors.muted
                font.pixelSize: 12
            }
        }
    }

    AppBackground {
        anchors.fill: parent
        darkOverlay: 0.78

        Flickable {
            id: scroller
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                width: Math.min(scroller.width - 32, 640)
                x: (scroller.width - width) / 2
                y: 16
                spacing: 16

                Label {
                    Layout.fillWidth: true
                    text: MediaTexts.title
                    textFormat: Text.PlainText
                    font.pixelSize: 20
                    font.bold: true
                    color: AppColors.text
                }

                SectionCard {
                    Layout.fillWidth: true
                    title: MediaTexts.soundSection
                    icon: "music_note"
                    ColumnLayout {
                        width: parent.width
                        spacing: 8
                        Choice {
                            objectName: "builtInSound"
                            label: MediaTexts.builtInSound
                            selected: screen.appearance.builtInSound
                            enabled: !media.busy
                            onClicked: media.chooseSound("")
                        }
                        Repeater {
                            model: media.sounds
                            delegate: Choice {
                                required property var modelData
                                label: modelData.title
                                selected: screen.appearance.soundId === modelData.id
                                detail: media.downloadingId === modelData.id ? MediaTexts.downloading : ""
                                enabled: !media.busy
                                onClicked: media.chooseSound(modelData.id)
                            }
                        }
                        BusyIndicator {
                            visible: media.loading
                            running: visible
                            Layout.alignment: Qt.AlignHCenter
                            Material.accent: AppColors.accent
                        }
                        OwnSoundTile {
                            objectName: "ownSoundTile"
                            Layout.fillWidth: true
                            selected: screen.appearance.ownSound
                            title: screen.appearance.soundTitle
                            enabled: !media.busy
                            onClicked: soundPicker.open()
                        }
                    }
                }

                SectionCard {
                    Layout.fillWidth: true
                    title: MediaTexts.backgroundSection
                    icon: "wallpaper"
                    ColumnLayout {
                        width: parent.width
                        spacing: 8
                        Choice {
                            objectName: "builtInBackground"
                            label: MediaTexts.builtInBackground
                            selected: screen.appearance.builtInBackground
                            onClicked: media.chooseBackground("")
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            Repeater {
                                model: media.backgrounds
                                delegate: ItemDelegate {
                                    required property var modelData
                                    width: 132
                                    height: 96
                                    Accessible.name: modelData.title
                                    background: Rectangle {
                                        radius: 10
                                        color: AppColors.surface
                                        border.width: screen.appearance.backgroundId === modelData.id ? 2 : 1
                                        border.color: screen.appearance.backgroundId === modelData.id
                                                      ? AppColors.accent : AppColors.borderSoft
                                    }
                                    contentItem: Item {
                                        RoundedImage {
                                            anchors.fill: parent
                                            cornerRadius: 8
                                            source: modelData.url
                                        }
                                        Rectangle {
                                            anchors.left: parent.left
                                            anchors.right: parent.right
                                            anchors.bottom: parent.bottom
                                            height: 22
                                            radius: 8
                                            color: "#99000000"
                                            Label {
                                                anchors.fill: parent
                                                anchors.margins: 4
                                                text: modelData.title
                                                textFormat: Text.PlainText
                                                elide: Text.ElideRight
                                                horizontalAlignment: Text.AlignHCenter
                                                verticalAlignment: Text.AlignVCenter
                                                font.pixelSize: 11
                                                color: "white"
                                            }
                                        }
                                    }
                                    onClicked: media.chooseBackground(modelData.id)
                                }
                            }
                        }
                        Choice {
                            objectName: "ownBackground"
                            label: MediaTexts.ownPicture
                            selected: screen.appearance.ownBackground
                            enabled: !media.busy
                            onClicked: picturePicker.open()
                        }
                    }
                }
            }
        }
    }

    FileDialog {
        id: soundPicker
        title: MediaTexts.pickSoundTitle
        nameFilters: [MediaTexts.soundFiles + " (*.mp3 *.wav *.ogg *.oga *.m4a *.aac *.flac *.opus)"]
        onAccepted: media.chooseOwnSound(selectedFile)
    }
    FileDialog {
        id: picturePicker
        title: MediaTexts.pickPictureTitle
        nameFilters: [MediaTexts.pictureFiles + " (*.jpg *.jpeg *.png *.webp *.bmp)"]
        onAccepted: media.chooseOwnBackground(selectedFile)
    }
}
