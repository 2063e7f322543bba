import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// One library tab of songs as a lazy list, led by the count and total length with shuffle and play all; the
// empty text when it holds none.
Item {
    id: tab
    // The library's list this tab shows (SongListModel's view and key); an inactive tab holds none.
    property string view: "sorted"
    property string key: ""
    property bool active: true
    // New songs fill the rows shown rather than making them again (see SongListModel::replaceInPlace); the
    // list goes back to its top for each new key.
    property bool replaceRows: false
    onKeyChanged: if (replaceRows && list.contentY > list.originY) list.positionViewAtBeginning()
    readonly property int count: songModel.count
    property bool ranked: false
    property bool showHeader: true
    property string emptyIcon: "music_off"
    property string emptyText: ""
    // False: the rows are kept made and laid out but not shown, and nothing reaches them (no pointer, no Tab,
    // and screen readers see the list as invisible), so that showing them again costs no new layout of every
    // row (search results under the prompt before the first letter).
    property bool rowsShown: true
    onRowsShownChanged: if (!rowsShown && list.activeFocus) passFocusOn()
    signal actionsRequested(var song)

    // Focus that Tab or Shift+Tab moves into hidden rows goes on past them, the way it came.
    property Item lastFocusOutside: null
    function inside(item) {
        for (let at = item; at; at = at.parent) {
            if (at === list)
                return true
        }
        return false
    }
    function passFocusOn() {
        const from = tab.lastFocusOutside
        const forward = !from || tab.inside(from.nextItemInFocusChain(true))
        let next = tab.Window.activeFocusItem
        for (let steps = 0; next && tab.inside(next) && steps < 500; ++steps)
            next = next.nextItemInFocusChain(forward)
        if (next && !tab.inside(next))
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }
    Connections {
        target: tab.Window.window
        enabled: !tab.rowsShown
        function onActiveFocusItemChanged() {
            const item = tab.Window.activeFocusItem
            if (item && !tab.inside(item))
                tab.lastFocusOutside = item
        }
    }

    SongListModel {
        id: songModel
        library: App.musicLibrary
        view: tab.view
        key: tab.key
        active: tab.active
        replaceInPlace: tab.replaceRows
    }
    EmptyTab {
        anchors.fill: parent
        visible: songModel.count === 0 && tab.rowsShown
        icon: tab.emptyIcon
        text: tab.emptyText
    }
    PlainListView {
        id: list
        objectName: "songList"
        anchors.fill: parent
        clip: true
        visible: songModel.count > 0
        opacity: tab.rowsShown ? 1 : 0
        // Not shown: one invisible list to screen readers.
        Accessible.role: Accessible.List
        onActiveFocusChanged: if (activeFocus && !tab.rowsShown) tab.passFocusOn()
        model: songModel
        reuseItems: true
        // The rows past the edge are made ahead only once the list has moved: made at its first showing (one by
        // one, after the rows in view) they drew a frame each that showed nothing new.
        property bool moved: false
        onMovementStarted: moved = true
        onContentYChanged: if (contentY > originY) moved = true
        cacheBuffer: moved ? 320 : 0
        bottomMargin: 16
        ScrollBar.vertical: ScrollBar {}
        header: tab.showHeader ? headerRow : null
        delegate: SongTile {
            queue: songModel
            rank: tab.ranked ? index + 1 : 0
            onActionsRequested: (song) => tab.actionsRequested(song)
        }
        PullRefresh { target: list }
    }
    // Takes every press, wheel turn and hover meant for hidden rows.
    MouseArea {
        objectName: "hiddenRowsGuard"
        anchors.fill: list
        enabled: !tab.rowsShown
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        preventStealing: true
        onWheel: (wheel) => wheel.accepted = true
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
                text: MusicFormat.songCount(songModel.count) + MusicTexts.bullet + MusicFormat.totalLengthOf(songModel.totalMs)
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 12
                color: AppColors.muted
            }
            Button {
                objectName: "songListShuffle"
                flat: true
                onClicked: App.player.playRows(songModel, Math.floor(Math.random() * songModel.count), true)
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
                onClicked: App.player.playRows(songModel, 0, false)
            }
        }
    }
}
