import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// One album, artist, folder or playlist: its name, count and length, play and shuffle, and its songs. The songs
// are asked of the library again on every change, so a rescan or a deleted playlist shows at once.
FocusScope {
    id: screen
    property string kind: "album"
    property string key: ""
    property string title: ""
    readonly property var songs: App.musicLibrary.revision >= 0 ? App.musicLibrary.groupSongs(kind, key) : []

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
                tip: "بازگشت"
                onClicked: ApplicationWindow.window.popPage()
            }
            Label {
                Layout.fillWidth: true
                text: screen.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 18
                font.weight: Font.Bold
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 16
            SongArtwork { song: null; size: 96; radiusSize: 16 }
            ColumnLayout {
                Layout.fillWidth: true
                Label {
                    text: MusicFormat.songCount(screen.songs.length) + "  •  " + MusicFormat.totalLength(screen.songs)
                    textFormat: Text.PlainText
                    color: AppColors.muted
                }
                RowLayout {
                    AccentButton {
                        objectName: "groupPlayAll"
                        text: "پخش همه"
                        enabled: screen.songs.length > 0
                        onClicked: App.player.playList(screen.songs, 0, false)
                    }
                    Button {
                        text: "تصادفی"
                        flat: true
                        enabled: screen.songs.length > 0
                        onClicked: App.player.playList(screen.songs, 0, true)
                    }
                }
            }
        }
        SongListTab {
            Layout.fillWidth: true
            Layout.fillHeight: true
            songs: screen.songs
            emptyText: "آهنگی پیدا نشد."
        }
        MiniPlayer {
            Layout.fillWidth: true
        }
    }
}
