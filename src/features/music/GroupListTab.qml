import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// Albums, artists, folders or playlists: one row per group with its song count and total length.
Item {
    id: tab
    // [{name, count, first}] (MusicLibraryController::groupRows).
    property var groups: []
    property string groupIcon: "album"
    signal opened(var group)

    EmptyTab {
        anchors.fill: parent
        visible: tab.groups.length === 0
        icon: tab.groupIcon
        text: MusicTexts.nothingFound
    }
    PlainListView {
        id: list
        anchors.fill: parent
        clip: true
        model: tab.groups
        ScrollBar.vertical: ScrollBar {}
        PullRefresh { target: list }
        delegate: ItemDelegate {
            required property var modelData
            width: ListView.view.width
            height: 68
            onClicked: tab.opened(modelData)
            contentItem: RowLayout {
                spacing: 12
                SongArtwork { song: modelData.count > 0 ? modelData.first : null; size: 52; radiusSize: 10 }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: DisplayText.line(modelData.name)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                        font.weight: Font.Bold
                    }
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: AppColors.muted
                        text: MusicFormat.songCount(modelData.count)
                    }
                }
                Icon { name: "chevron_left"; color: AppColors.muted3 }
            }
        }
    }
}
