import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The play queue of the queue sheet: a header with the place of the current song, then one row per song. A
// tap jumps to a song (not the current one); the icon at a row's end drags it to another place (the current
// row's equaliser too); a row other than the current one is swiped away sideways, or removed with Delete. From
// the keyboard, Ctrl+Up and Ctrl+Down move the focused row a place up or down, and it keeps the focus.
FocusScope {
    id: queue
    property alias currentIndex: list.currentIndex
    // The row being dragged and where it started, or -1.
    property int dragFrom: -1
    property int dragAt: -1
    readonly property int rowHeight: 60
    // Where the pointer of a drag is, in the list's own coordinates; near the list's top or bottom edge the
    // list scrolls on by itself, so a row can be carried past the rows in view.
    property real pointerY: -1
    readonly property int scrollEdge: 48
    function dragToPointer() {
        const y = list.contentItem.mapFromItem(list, 0, pointerY).y
        dragTo(Math.max(0, Math.min(list.count - 1, Math.floor(y / rowHeight))))
    }

    function positionViewAtIndex(i, mode) { list.positionViewAtIndex(i, mode) }
    // The rows are read from the player while the sheet is open; closed, the list holds none.
    property bool active: true
    function isCurrent(row) { return App.player.hasSong && queueModel.at(row).id === App.player.currentId }
    function dragTo(row) {
        if (dragAt < 0 || row < 0 || row === dragAt)
            return
        queueModel.moveRow(dragAt, row)
        dragAt = row
    }
    // Moves row `from` by `delta` places, the list's row first (as a drag does) so that the queue's news finds
    // the rows already in its order, and the moved row, still the same item, keeps the focus.
    function moveBy(from, delta) {
        const to = from + delta
        if (dragFrom >= 0 || from < 0 || from >= list.count || to < 0 || to >= list.count)
            return
        queueModel.moveRow(from, to)
        App.player.moveInQueue(from, to)
        list.currentIndex = to
        list.positionViewAtIndex(to, ListView.Contain)
    }
    function drop() {
        const from = dragFrom
        const to = dragAt
        // The queue is moved while the model is still held, so that the rows it catches up with are in the
        // order the drag left them.
        if (from >= 0 && to >= 0 && from !== to)
            App.player.moveInQueue(from, to)
        dragFrom = -1
        dragAt = -1
        pointerY = -1
    }

    SongListModel {
        id: queueModel
        objectName: "queueModel"
        player: App.player
        view: "queue"
        active: queue.active
        // A drag in progress keeps its own order; the queue's news waits for the drop.
        held: queue.dragFrom >= 0
    }

    RowLayout {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottomMargin: 8
        height: 36
        Label { text: MusicTexts.queueTitle; font.pixelSize: 16; font.weight: Font.Bold }
        Item { Layout.fillWidth: true }
        Label {
            objectName: "queueHeaderPosition"
            text: MusicFormat.persianDigits(String(App.player.queueIndex + 1)) + MusicTexts.positionOf
                  + MusicFormat.persianDigits(String(App.player.queueLength))
            color: AppColors.muted
        }
    }

    ListView {
        id: list
        objectName: "queueList"
        anchors.top: header.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        focus: true
        interactive: queue.dragFrom < 0
        keyNavigationEnabled: true
        highlightMoveDuration: 0
        model: queueModel
        ScrollBar.vertical: ScrollBar {}
        // The scroll of a drag held near an edge: faster the nearer the pointer is to it.
        Timer {
            objectName: "queueDragScroll"
            interval: 16
            repeat: true
            running: queue.dragFrom >= 0 && queue.pointerY >= 0
                     && (queue.pointerY < queue.scrollEdge || queue.pointerY > list.height - queue.scrollEdge)
            onTriggered: {
                const up = queue.pointerY < queue.scrollEdge
                const depth = up ? queue.scrollEdge - queue.pointerY : queue.pointerY - (list.height - queue.scrollEdge)
                const step = Math.max(2, Math.min(24, depth / 2))
                const top = list.originY
                const bottom = Math.max(top, list.originY + list.contentHeight - list.height)
                list.contentY = Math.max(top, Math.min(bottom, list.contentY + (up ? -step : step)))
                queue.dragToPointer()
            }
        }
        Keys.onDeletePressed: {
            if (currentIndex >= 0 && !queue.isCurrent(currentIndex))
                App.player.removeFromQueue(currentIndex)
        }
        Keys.onPressed: (event) => {
            if ((event.key !== Qt.Key_Up && event.key !== Qt.Key_Down)
                    || (event.modifiers & ~Qt.KeypadModifier) !== Qt.ControlModifier)
                return
            event.accepted = true
            queue.moveBy(currentIndex, event.key === Qt.Key_Up ? -1 : 1)
        }

        delegate: SwipeDelegate {
            id: row
            required property var song
            required property int index
            objectName: "queueRow_" + index
            readonly property bool current: App.player.currentId === song.id
            readonly property bool dragged: queue.dragAt === index && queue.dragFrom >= 0
            width: ListView.view.width
            height: queue.rowHeight
            // The song, then its place in the queue ("۳ از ۱۲"), and whether it is the one playing.
            Accessible.name: DisplayText.isolated(song.title) + "، "
                             + (song.artistName ? DisplayText.isolated(song.artistName) : MusicTexts.unknownArtist) + "، "
                             + MusicFormat.persianDigits(String(index + 1)) + MusicTexts.positionOf
                             + MusicFormat.persianDigits(String(list.count))
                             + (current ? "، " + MusicTexts.nowPlaying : "")
            leftPadding: 8
            rightPadding: 8
            z: dragged ? 2 : 1
            swipe.enabled: !current && queue.dragFrom < 0
            onClicked: {
                list.currentIndex = index
                if (!current)
                    App.player.jumpTo(index)
            }
            swipe.onCompleted: App.player.removeFromQueue(index)
            FocusFrame {
                radius: 10
            }
            background: Rectangle {
                color: row.dragged ? AppColors.surfaceRaised
                       : (row.ListView.isCurrentItem && list.activeFocus ? Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.12)
                                                                         : AppColors.panel)
                radius: 10
            }
            swipe.left: Rectangle {
                width: row.width
                height: row.height
                color: AppColors.failedBg
                Icon { anchors.verticalCenter: parent.verticalCenter; x: 20; name: "delete"; color: AppColors.danger }
            }
            swipe.right: Rectangle {
                width: row.width
                height: row.height
                color: AppColors.failedBg
                Icon { anchors.verticalCenter: parent.verticalCenter; x: parent.width - width - 20; name: "delete"; color: AppColors.danger }
            }
            contentItem: RowLayout {
                spacing: 12
                SongArtwork { song: row.song; size: 40; radiusSize: 8 }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        Layout.fillWidth: true
                        text: row.song.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignLeft
                        color: row.current ? AppColors.accent : AppColors.text
                        font.weight: row.current ? Font.Bold : Font.Normal
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.song.artistName || MusicTexts.unknownArtist
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignLeft
                        font.pixelSize: 12
                        color: AppColors.muted
                    }
                }
                // The drag handle: press and move up or down.
                Item {
                    objectName: "queueHandle_" + row.index
                    implicitWidth: 40
                    implicitHeight: 40
                    Icon {
                        anchors.centerIn: parent
                        name: row.current ? "equalizer" : "drag_handle"
                        color: row.current ? AppColors.accent : AppColors.muted3
                    }
                    MouseArea {
                        anchors.fill: parent
                        preventStealing: true
                        cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                        onPressed: {
                            queue.dragFrom = row.index
                            queue.dragAt = row.index
                        }
                        onPositionChanged: (mouse) => {
                            if (queue.dragFrom < 0)
                                return
                            // Rows are all one height: the place under the pointer, whatever the rows'
                            // positions are while they are being laid out again.
                            queue.pointerY = mapToItem(list, mouse.x, mouse.y).y
                            queue.dragToPointer()
                        }
                        onReleased: queue.drop()
                        onCanceled: queue.drop()
                    }
                }
            }
        }
    }
}
