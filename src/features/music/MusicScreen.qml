import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// The background music: its switch and volume, one of the service's tracks, or an audio file of the user's own.
// What is chosen plays at once through the shell's background music.
FocusScope {
    id: screen
    objectName: "musicScreen"
    property alias choices: media
    readonly property var music: App.music
    // The frame draws the app's background picture across the whole page.
    readonly property bool appBackground: true

    function close() {
        const window = ApplicationWindow.window
        if (window)
            window.popPage()
    }
    Keys.onEscapePressed: close()

    MusicChoices {
        id: media
        Component.onCompleted: loadList()
    }

    component TrackTile: ItemDelegate {
        id: tile
        property string title
        property bool selected: false
        property real progress: -1
        Layout.fillWidth: true
        implicitHeight: 56
        background: Rectangle {
            radius: 12
            color: AppColors.surfaceRaised
            border.width: tile.selected ? 2 : 1
            border.color: tile.selected ? AppColors.accent : AppColors.border
        }
        contentItem: RowLayout {
            spacing: 10
            Icon {
                name: tile.selected ? "equalizer" : "music_note"
                color: AppColors.accent
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: tile.title
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    color: AppColors.text
                }
                ProgressBar {
                    visible: tile.progress >= 0
                    Layout.fillWidth: true
                    Layout.preferredHeight: 3
                    from: 0
                    to: 1
                    value: Math.max(0, tile.progress)
                    Material.accent: AppColors.accent
                }
            }
            Icon {
                visible: tile.selected
                name: "check"
                color: AppColors.accent
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SettingsPageBar {
            title: BackgroundMusicTexts.title
            onBackRequested: screen.close()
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
                width: Math.min(scroller.width - 32, 640)
                x: (scroller.width - width) / 2
                y: 8
                spacing: 16

                SectionCard {
                    objectName: "nowPlayingCard"
                    Layout.fillWidth: true
                    highlighted: screen.music.isOn
                    ColumnLayout {
                        width: parent.width
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 10
                            Icon {
                                name: screen.music.isOn ? "music_note" : "music_off"
                                color: screen.music.isOn ? AppColors.accent : AppColors.muted
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    text: BackgroundMusicTexts.switchTitle
                                    font.bold: true
                                    color: AppColors.text
                                }
                                Label {
                                    objectName: "musicSubtitle"
                                    Layout.fillWidth: true
                                    text: screen.music.hasTrack ? screen.music.title : BackgroundMusicTexts.chooseFirst
                                    textFormat: Text.PlainText
                                    // At the start of the line (the right), a Latin file name as well.
                                    horizontalAlignment: Text.AlignLeft
                                    elide: Text.ElideRight
                                    font.pixelSize: 13
                                    color: screen.music.hasTrack ? AppColors.primaryPale : AppColors.muted
                                }
                            }
                            Switch {
                                objectName: "musicSwitch"
                                checked: screen.music.enabled
                                Accessible.name: BackgroundMusicTexts.switchTitle
                                enabled: screen.music.hasTrack
                                Material.accent: AppColors.accent
                                onToggled: screen.music.setEnabled(checked)
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            Icon { name: "volume_down"; color: AppColors.muted }
                            Slider {
                                objectName: "musicVolume"
                                Layout.fillWidth: true
                                from: 0
                                to: 1
                                value: screen.music.volume
                                Accessible.name: BackgroundMusicTexts.volume
                                enabled: screen.music.hasTrack
                                Material.accent: AppColors.accent
                                onMoved: screen.music.setVolume(value)
                            }
                            Icon { name: "volume_up"; color: AppColors.muted }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: BackgroundMusicTexts.note
                            wrapMode: Text.WordWrap
                            font.pixelSize: 12
                            color: AppColors.muted
                        }
                    }
                }

                SectionCard {
                    objectName: "serverTracksCard"
                    Layout.fillWidth: true
                    title: BackgroundMusicTexts.serverSection
                    icon: "library_music"
                    ColumnLayout {
                        width: parent.width
                        spacing: 8
                        BusyIndicator {
                            visible: media.listState === "loading"
                            running: visible
                            Layout.alignment: Qt.AlignHCenter
                            Material.accent: AppColors.accent
                        }
                        Label {
                            objectName: "tracksNote"
                            visible: media.listState === "failed"
                                     || (media.listState === "ready" && media.tracks.length === 0)
                            Layout.fillWidth: true
                            text: media.listState === "failed" ? BackgroundMusicTexts.listFailed
                                                               : BackgroundMusicTexts.listEmpty
                            wrapMode: Text.WordWrap
                            color: AppColors.muted
                        }
                        Repeater {
                            model: media.tracks
                            delegate: TrackTile {
                                required property var modelData
                                objectName: "track_" + modelData.id
                                title: modelData.title
                                selected: screen.music.source === "server" && screen.music.trackId === modelData.id
                                progress: media.downloadingId === modelData.id ? media.progress : -1
                                enabled: media.downloadingId === ""
                                onClicked: media.chooseTrack(modelData.id)
                            }
                        }
                    }
                }

                SectionCard {
                    objectName: "deviceTrackCard"
                    Layout.fillWidth: true
                    title: BackgroundMusicTexts.deviceSection
                    icon: "smartphone"
                    ColumnLayout {
                        width: parent.width
                        spacing: 8
                        TrackTile {
                            objectName: "ownTrack"
                            visible: screen.music.source === "device"
                            title: screen.music.title.length > 0 ? screen.music.title : BackgroundMusicTexts.ownTrack
                            selected: true
                        }
                        Button {
                            id: pickButton
                            objectName: "pickOwnTrack"
                            Layout.alignment: Qt.AlignHCenter
                            text: screen.music.source === "device" ? BackgroundMusicTexts.pickOther
                                                                    : BackgroundMusicTexts.pickOwn
                            contentItem: RowLayout {
                                spacing: 8
                                Icon { name: "audio_file"; color: AppColors.accent }
                                Label { text: pickButton.text; color: AppColors.text }
                            }
                            onClicked: ownPicker.open()
                        }
                    }
                }
            }
        }
    }

    OwnFileDialog {
        id: ownPicker
        title: BackgroundMusicTexts.pickTitle
        nameFilters: [BackgroundMusicTexts.audioFiles + " (*.mp3 *.wav *.ogg *.oga *.m4a *.aac *.flac *.opus *.wma)"]
        onAccepted: media.chooseOwn(selectedFile)
    }
}
