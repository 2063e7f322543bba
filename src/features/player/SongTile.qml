import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// One song of a list: artwork with the playing mark, title, artist and length, like and options buttons. A tap
// plays the row's list from this song, or pauses and resumes it when it is the current one. A row holds the
// song's fields as plain values (the model's roles); the song's map is asked of the list only when an action
// needs it, so that filling rows makes no script objects to collect.
ItemDelegate {
    id: tile
    required property int index
    required property double songId
    required property string title
    required property string artist
    required property double durationMs
    required property url uri
    required property bool liked
    required property int plays
    // The SongListModel the row belongs to: its songs become the queue when the row is tapped.
    property var queue: null
    property int rank: 0
    signal actionsRequested(var song)

    // The row's song as a map (Song's fields), for the actions and the like.
    function song() { return tile.queue ? tile.queue.at(tile.index) : ({}) }

    readonly property bool current: App.player.currentId === songId
    width: ListView.view ? ListView.view.width : implicitWidth
    height: 64
    leftPadding: 4
    rightPadding: 12
    objectName: "songTile_" + index

    onClicked: {
        if (current)
            App.player.togglePlay()
        else
            App.player.playRows(queue, index, false)
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: tile.actionsRequested(tile.song())
    }
    // The menu key (or Shift+F10) opens the song's actions, as the right button does.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
            tile.actionsRequested(tile.song())
            event.accepted = true
        }
    }

    contentItem: RowLayout {
        spacing: 12
        SongArtwork {
            uri: tile.uri
            size: 48
            radiusSize: 10
            Rectangle {
                anchors.fill: parent
                radius: 10
                visible: tile.current
                color: Qt.rgba(0, 0, 0, 0.45)
                Icon {
                    anchors.centerIn: parent
                    name: App.player.playing ? "equalizer" : "pause"
                    color: AppColors.accent
                    size: 26
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                maximumLineCount: 1
                // A ranked line is Persian (its number first, at the right) around the song's own title.
                text: tile.rank > 0 ? "\u200F" + MusicFormat.persianDigits(String(tile.rank)) + ". " + DisplayText.isolated(tile.title)
                                    : tile.title
                color: tile.current ? AppColors.accent : AppColors.text
                font.weight: tile.current ? Font.Bold : Font.Normal
            }
            Label {
                objectName: "songSubtitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                maximumLineCount: 1
                font.pixelSize: 12
                color: AppColors.muted
                // A Persian line (the artist first, at the right) around the artist's own name.
                text: {
                    let parts = [DisplayText.isolated(tile.artist), MusicFormat.formatDuration(tile.durationMs)]
                    if (tile.rank > 0)
                        parts.push(MusicFormat.persianDigits(String(tile.plays)) + MusicTexts.playsSuffix)
                    return "\u200F" + parts.join(MusicTexts.bullet)
                }
            }
        }
        IconButton {
            objectName: "likeButton"
            iconName: "favorite"
            contentItem: Icon { name: "favorite"; filled: tile.liked; color: tile.liked ? AppColors.danger : AppColors.muted3 }
            tip: tile.liked ? MusicTexts.unlikeTip : MusicTexts.likeTip
            onClicked: App.musicLibrary.toggleLike(tile.song())
        }
        IconButton {
            objectName: "songActionsButton"
            iconName: "more_vert"
            iconColor: AppColors.muted
            tip: MusicTexts.optionsTip
            onClicked: tile.actionsRequested(tile.song())
        }
    }
}
