import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// A song's actions as a sheet: play next, add to the queue, add to a playlist (picked from a second sheet, or a
// new one by name), remove from the playlist being shown, and its album and artist. Also the playlist name
// dialog for the screens that create or rename playlists.
Item {
    id: actions
    property var song: ({})
    // {id, name} of the playlist whose screen shows the song, or null.
    property var playlist: null

    function openFor(s, shownPlaylist) {
        song = s
        playlist = shownPlaylist || null
        sheetLoader.active = true
        sheetLoader.item.open()
    }
    // The name dialog of a new playlist that will hold the song.
    function newPlaylistFor(s) {
        song = s
        askName("", (name) => actions.createWithSong(name))
    }
    function pickPlaylistFor(s) {
        song = s
        pickerLoader.active = true
        pickerLoader.item.playlists = App.musicLibrary.playlists
        pickerLoader.item.open()
    }
    // Asks a playlist name (a new one when `initial` is empty); `answered(name)` gets a non-blank trimmed name.
    function askName(initial, answered) {
        nameDialog.ask(initial, answered)
    }
    function createWithSong(name) {
        const created = App.musicLibrary.createPlaylist(name)
        if (created && created.id)
            addTo(created)
    }
    function addTo(list) {
        App.musicLibrary.addToPlaylist(list.id, actions.song)
        // Told only when the playlist holds the song (a refused write has its own message).
        const now = App.musicLibrary.playlists.find(p => p.id === list.id)
        if (now && now.songIds.indexOf(actions.song.id) >= 0)
            say(MusicTexts.addedPrefix + DisplayText.isolated(list.name) + MusicTexts.addedSuffix)
    }
    function openGroup(kind, name) {
        const w = ApplicationWindow.window
        if (w && w.pushPageAt)
            w.pushPageAt(Qt.resolvedUrl("../music/SongGroupScreen.qml"), { kind: kind, key: name, title: name })
    }
    function say(text) {
        Messages.showMessage(text)
    }

    component ActionRow: ItemDelegate {
        id: row
        property string iconName
        property color iconColor: AppColors.accent
        property bool strong: false
        property color textColor: AppColors.text
        Layout.fillWidth: true
        implicitHeight: 52
        contentItem: RowLayout {
            spacing: 16
            Icon { name: row.iconName; color: row.iconColor }
            Label {
                Layout.fillWidth: true
                text: row.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
                color: row.textColor
                font.weight: row.strong ? Font.Bold : Font.Normal
            }
        }
    }

    // The two sheets are made when first opened: a list of songs makes its actions with it, and most lists never
    // open them.
    Loader {
        id: sheetLoader
        active: false
        sourceComponent: sheetComponent
    }
    Loader {
        id: pickerLoader
        active: false
        sourceComponent: pickerComponent
    }

    Component {
        id: sheetComponent
        BottomSheet {
            id: sheet
            objectName: "songActionsSheet"
            heading: actions.song.title || ""
            ColumnLayout {
                width: parent.width
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 8
                    spacing: 12
                    SongArtwork { song: actions.song; size: 44; radiusSize: 10 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: actions.song.title || ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            horizontalAlignment: Text.AlignLeft
                            font.weight: Font.Bold
                        }
                        Label {
                            Layout.fillWidth: true
                            text: actions.song.artistName || MusicTexts.unknownArtist
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            horizontalAlignment: Text.AlignLeft
                            color: AppColors.muted
                        }
                    }
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }
                ActionRow {
                    objectName: "actionPlayNext"
                    iconName: "queue_play_next"
                    text: MusicTexts.playNext
                    onClicked: {
                        sheet.close()
                        App.player.playNext(actions.song)
                        actions.say(MusicTexts.playsNext)
                    }
                }
                ActionRow {
                    objectName: "actionAddToQueue"
                    iconName: "playlist_add"
                    text: MusicTexts.addToQueue
                    onClicked: {
                        sheet.close()
                        App.player.addToQueue(actions.song)
                        actions.say(MusicTexts.queued)
                    }
                }
                ActionRow {
                    objectName: "actionAddToPlaylist"
                    iconName: "library_add"
                    text: MusicTexts.addToPlaylist
                    onClicked: {
                        sheet.close()
                        actions.pickPlaylistFor(actions.song)
                    }
                }
                ActionRow {
                    objectName: "actionRemoveFromPlaylist"
                    visible: actions.playlist !== null
                    iconName: "playlist_remove"
                    iconColor: AppColors.danger
                    text: MusicTexts.removeFromPlaylist
                    onClicked: {
                        sheet.close()
                        const list = actions.playlist
                        App.musicLibrary.removeFromPlaylist(list.id, actions.song)
                        actions.say(MusicTexts.removedPrefix + DisplayText.isolated(list.name) + MusicTexts.removedSuffix)
                    }
                }
                ActionRow {
                    objectName: "actionAlbum"
                    readonly property string album: actions.song.albumName || MusicTexts.noAlbum
                    iconName: "album"
                    iconColor: AppColors.muted
                    text: MusicTexts.albumPrefix + DisplayText.isolated(album)
                    onClicked: { sheet.close(); actions.openGroup("album", album) }
                }
                ActionRow {
                    objectName: "actionArtist"
                    readonly property string artist: actions.song.artistName || MusicTexts.unknownArtist
                    iconName: "person"
                    iconColor: AppColors.muted
                    text: MusicTexts.artistPrefix + DisplayText.isolated(artist)
                    onClicked: { sheet.close(); actions.openGroup("artist", artist) }
                }
            }
        }
    }

    // Choosing the playlist: a new one first, then the stored ones in their order (as they were on opening).
    Component {
        id: pickerComponent
        BottomSheet {
            id: picker
            objectName: "playlistPicker"
            heading: MusicTexts.addToPlaylist
            property var playlists: []
            ColumnLayout {
                width: parent.width
                spacing: 0
                ActionRow {
                    objectName: "pickNewPlaylist"
                    iconName: "add_circle"
                    strong: true
                    textColor: AppColors.accent
                    text: MusicTexts.newPlaylist
                    onClicked: {
                        picker.close()
                        actions.newPlaylistFor(actions.song)
                    }
                }
                Repeater {
                    model: picker.playlists
                    ActionRow {
                        required property var modelData
                        required property int index
                        objectName: "pickPlaylist_" + index
                        iconName: "queue_music"
                        iconColor: AppColors.muted
                        text: modelData.name
                        onClicked: {
                            picker.close()
                            actions.addTo(modelData)
                        }
                    }
                }
            }
        }
    }

    PlaylistNameDialog {
        id: nameDialog
    }
}
