import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// One library tab of songs as a lazy list, led by the count and total length with shuffle and play all; the
// empty text when it holds none.
Item {
    id: tab
    property var songs: []
    property bool ranked: false
    property bool showHeader: true
    property string emptyIcon: "music_off"
    property string emptyText: ""
    signal actionsRequested(var song)

    SongListModel {
        id: model
        songs: tab.songs
    }
    EmptyTab {
        anchors.fill: parent
        visible: model.count === 0
        icon: tab.emptyIcon
        text: tab.emptyText
    }
    ListView {
        id: list
        objectName: "songList"
        anchors.fill: parent
        clip: true
        visible: model.count > 0
        model: model
        reuseItems: true
        bottomMargin: 16
        ScrollBar.vertical: ScrollBar {}
        header: tab.showHeader ? headerRow : null
        delegate: SongTile {
            queue: tab.songs
            rank: tab.ranked ? index + 1 : 0
            onActionsRequested: (song) => tab.actionsRequested(song)
        }
    }
    Component {
        id: headerRow
        RowLayout {
            width: list.width
            height: 52
            spacing: 4
            Label {
                objectName: "songListSummary"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                text: MusicFormat.songCount(model.count) + MusicTexts.bullet + MusicFormat.totalLength(tab.songs)
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 12
                color: AppColors.muted
            }
            Button {
                objectName: "songListShuffle"
                flat: true
                onClicked: App.player.playList(tab.songs, Math.floor(Math.random() * tab.songs.length), true)
                contentItem: RowLayout {
                    spacing: 6
                    Icon { name: "shuffle"; size: 18; color: AppColors.accent }
                    Label { text: MusicTexts.shuffle; color: AppColors.accent }
                }
            }
            AccentButton {
                objectName: "songListPlayAll"
                Layout.rightMargin: 12
                implicitHeight: 40
                iconName: "play_arrow"
                text: MusicTexts.playAll
                onClicked: App.player.playList(tab.songs, 0, false)
            }
        }
    }
}
