import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The user's playlists, led by the row that makes a new one; a hint while there are none. A row opens the
// playlist's page; its count leaves out songs that have left the folder.
Item {
    id: tab
    signal openRequested(var playlist)
    signal newRequested()
    readonly property var playlists: App.musicLibrary.playlists

    PlainListView {
        id: list
        objectName: "playlistList"
        anchors.fill: parent
        clip: true
        topMargin: 8
        bottomMargin: 8
        ScrollBar.vertical: ScrollBar {}
        PullRefresh { target: list }
        model: tab.playlists
        header: ColumnLayout {
            width: list.width
            spacing: 0
            ItemDelegate {
                objectName: "newPlaylistRow"
                Layout.fillWidth: true
                implicitHeight: 68
                onClicked: tab.newRequested()
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        implicitWidth: 52
                        implicitHeight: 52
                        radius: 10
                        color: AppColors.primaryDark
                        Icon { anchors.centerIn: parent; name: "add"; size: 30; color: AppColors.accent }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: MusicTexts.newPlaylist
                        horizontalAlignment: Text.AlignLeft
                        font.weight: Font.Bold
                        color: AppColors.accent
                    }
                }
            }
            Label {
                objectName: "playlistsHint"
                visible: tab.playlists.length === 0
                Layout.fillWidth: true
                Layout.margins: 24
                text: MusicTexts.playlistsHint
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                lineHeight: 1.8
                color: AppColors.muted
            }
        }
        delegate: ItemDelegate {
            id: row
            required property var modelData
            required property int index
            objectName: "playlistRow_" + index
            readonly property var songs: App.musicLibrary.revision >= 0 ? App.musicLibrary.idsToSongs(modelData.songIds) : []
            width: ListView.view.width
            height: 68
            onClicked: tab.openRequested(modelData)
            contentItem: RowLayout {
                spacing: 12
                SongArtwork { song: row.songs.length > 0 ? row.songs[0] : null; size: 52; radiusSize: 10 }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignLeft
                        font.weight: Font.Bold
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        font.pixelSize: 12
                        color: AppColors.muted
                        text: MusicFormat.songCount(row.songs.length)
                    }
                }
                Icon { name: "chevron_left"; color: AppColors.muted3 }
            }
        }
    }
}
