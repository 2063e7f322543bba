import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// One album, artist, folder or playlist: its name, count and length, play and shuffle, and its songs. The songs
// follow the library, so a rescan or a deleted playlist shows at once. A playlist
// is looked up by its id, so a new name shows at once, and its menu renames or deletes it.
FocusScope {
    id: screen
    objectName: "songGroupScreen"
    property string kind: "album"
    // The group's name, or the playlist's id.
    property string key: ""
    // The name the group was opened with.
    property string title: ""
    readonly property int rev: App.musicLibrary.revision
    readonly property var playlist: {
        if (kind !== "playlist" || rev < 0)
            return null
        return App.musicLibrary.playlists.find(p => p.id === key) || null
    }
    readonly property string shownName: playlist ? playlist.name : title
    readonly property var kindLabels: ({ album: MusicTexts.kindAlbum, artist: MusicTexts.kindArtist,
                                         folder: MusicTexts.kindFolder, playlist: MusicTexts.kindPlaylist })

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Space && App.player.hasSong) {
            App.player.togglePlay()
            event.accepted = true
        }
    }
    function close() {
        ApplicationWindow.window.popPage()
    }
    function rename() {
        const list = playlist
        if (list)
            actions.askName(list.name, (name) => App.musicLibrary.renamePlaylist(list.id, name))
    }
    function askDelete() {
        if (playlist)
            deleteDialog.open()
    }

    AppBackground {
        anchors.fill: parent
        darkOverlay: 0.78
    }
    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            IconButton {
                iconName: "arrow_forward"
                tip: MusicTexts.back
                onClicked: screen.close()
            }
            Label {
                objectName: "groupTitle"
                Layout.fillWidth: true
                text: screen.shownName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 18
                font.weight: Font.Bold
            }
            IconButton {
                id: menuButton
                objectName: "playlistMenuButton"
                visible: screen.playlist !== null
                iconName: "more_vert"
                tip: MusicTexts.optionsTip
                onClicked: playlistMenu.popup(menuButton, 0, menuButton.height)
                Menu {
                    id: playlistMenu
                    objectName: "playlistMenu"
                    MenuItem {
                        objectName: "playlistRename"
                        height: 48
                        text: MusicTexts.rename
                        onTriggered: screen.rename()
                    }
                    MenuItem {
                        objectName: "playlistDelete"
                        height: 48
                        text: MusicTexts.deletePlaylist
                        onTriggered: screen.askDelete()
                    }
                }
            }
        }
        PlainListView {
            id: list
            objectName: "groupSongList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            bottomMargin: 24
            ScrollBar.vertical: ScrollBar {}
            model: SongListModel {
                id: songModel
                objectName: "groupSongModel"
                library: App.musicLibrary
                view: screen.kind
                key: screen.key
            }
            header: ColumnLayout {
                width: list.width
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 16
                    spacing: 16
                    SongArtwork { song: songModel.count > 0 ? songModel.at(0) : null; size: 96; radiusSize: 16 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            text: screen.kindLabels[screen.kind] || ""
                            font.pixelSize: 12
                            color: AppColors.primaryLight
                        }
                        Label {
                            Layout.fillWidth: true
                            text: screen.shownName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            horizontalAlignment: Text.AlignLeft
                            font.pixelSize: 18
                            font.weight: Font.Bold
                        }
                        Label {
                            objectName: "groupSummary"
                            Layout.topMargin: 4
                            text: MusicFormat.songCount(songModel.count) + MusicTexts.bullet
                                  + MusicFormat.totalLengthOf(songModel.totalMs)
                            font.pixelSize: 12
                            color: AppColors.muted
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    spacing: 12
                    AccentButton {
                        objectName: "groupPlayAll"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        iconName: "play_arrow"
                        text: MusicTexts.play
                        enabled: songModel.count > 0
                        onClicked: App.player.playRows(songModel, 0, false)
                    }
                    Button {
                        objectName: "groupShuffle"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: 48
                        text: MusicTexts.shuffle
                        icon.name: ""
                        enabled: songModel.count > 0
                        onClicked: App.player.playRows(songModel, Math.floor(Math.random() * songModel.count), true)
                        contentItem: RowLayout {
                            spacing: 8
                            Item { Layout.fillWidth: true }
                            Icon { name: "shuffle"; size: 20; color: parent.parent.enabled ? AppColors.accent : AppColors.muted }
                            Label { text: MusicTexts.shuffle; color: parent.parent.enabled ? AppColors.accent : AppColors.muted }
                            Item { Layout.fillWidth: true }
                        }
                        background: Rectangle {
                            radius: 10
                            color: "transparent"
                            border.color: parent.enabled ? AppColors.accent : AppColors.border
                        }
                    }
                }
                Item { implicitHeight: 8 }
                Label {
                    objectName: "groupEmpty"
                    visible: songModel.count === 0
                    Layout.fillWidth: true
                    Layout.margins: 32
                    text: screen.playlist ? MusicTexts.playlistEmpty : MusicTexts.groupEmpty
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    lineHeight: 1.8
                    color: AppColors.muted
                }
            }
            delegate: SongTile {
                queue: songModel
                onActionsRequested: (song) => actions.openFor(song, screen.playlist)
            }
        }
        MiniPlayer {
            Layout.fillWidth: true
        }
    }

    SongActions {
        id: actions
        objectName: "groupSongActions"
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "deletePlaylistDialog"
        title: MusicTexts.deletePlaylist
        text: screen.playlist ? MusicTexts.deleteQuestionPrefix + DisplayText.isolated(screen.playlist.name) + MusicTexts.deleteQuestionSuffix : ""
        cancelText: MusicTexts.cancel
        confirmText: MusicTexts.remove
        danger: true
        onAccepted: {
            const list = screen.playlist
            if (!list)
                return
            App.musicLibrary.deletePlaylist(list.id)
            // Closed only when the playlist is gone (a refused write keeps it, and the screen).
            if (!App.musicLibrary.playlists.find(p => p.id === list.id))
                screen.close()
        }
    }
}
