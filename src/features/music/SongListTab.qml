import QtQuick
import QtQuick.Controls
import Vorela

// One library tab of songs as a lazy list; the empty text when it holds none.
Item {
    id: tab
    property var songs: []
    property bool ranked: false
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
        ScrollBar.vertical: ScrollBar {}
        delegate: SongTile {
            queue: tab.songs
            rank: tab.ranked ? index + 1 : 0
            onActionsRequested: (song) => tab.actionsRequested(song)
        }
    }
}
