import QtQuick
import QtQuick.Controls
import Vorela

// One labelled scroll wheel of texts, rows 44 high, with the selection band behind the middle row. It starts on
// `initialIndex`, and the owner may place it with `positionAt`; `selected` reports each index the user brings
// under the band, by dragging, flicking or the mouse wheel, or with Up and Down. Its items are fixed once it
// is made: a wheel whose items change is made afresh.
FocusScope {
    id: column
    property string label
    property var items: []
    property int initialIndex: 0
    readonly property int currentIndex: wanted
    readonly property real rowHeight: 44
    // The row that belongs under the band. The list may move its current row while it is laid out (before it
    // is shown, or when its size changes); such a move is undone, and only the user's moves are reported.
    property int wanted: 0
    signal selected(int index)

    function positionAt(index) {
        if (index < 0 || index >= wheel.count)
            return
        wanted = index
        wheel.currentIndex = index
    }
    // The mouse wheel: a row per notch (120 eighths of a degree). A fine-grained wheel or a touch pad sends
    // parts of a notch, which add up; turning back starts afresh. A sideways scroll turns nothing.
    property int wheelTurned: 0
    function turn(delta) {
        if (delta === 0)
            return
        if (wheelTurned !== 0 && (delta > 0) !== (wheelTurned > 0))
            wheelTurned = 0
        wheelTurned += delta
        while (Math.abs(wheelTurned) >= 120) {
            const away = wheelTurned > 0
            wheelTurned += away ? -120 : 120
            step(away ? -1 : 1)
        }
    }
    function step(by) {
        const index = wanted + by
        if (index < 0 || index >= wheel.count)
            return
        positionAt(index)
        selected(index)
    }

    Component.onCompleted: positionAt(initialIndex)
    onVisibleChanged: if (visible) Qt.callLater(() => { if (wheel.currentIndex !== wanted) wheel.currentIndex = wanted })

    implicitWidth: 96
    implicitHeight: 220
    activeFocusOnTab: true
    // To a screen reader, a spin box called by its label and the text under the band; its value is that row,
    // and its increase and decrease actions turn the wheel a row.
    Accessible.role: Accessible.SpinBox
    Accessible.name: label + (items.length > wanted ? "، " + items[wanted] : "")
    Accessible.onIncreaseAction: step(1)
    Accessible.onDecreaseAction: step(-1)
    readonly property int value: wanted
    readonly property int minimumValue: 0
    readonly property int maximumValue: Math.max(0, items.length - 1)
    readonly property int stepSize: 1

    Keys.onUpPressed: step(-1)
    Keys.onDownPressed: step(1)

    Rectangle {
        // The selection band, 3 in from the sides.
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 3
        anchors.rightMargin: 3
        height: column.rowHeight
        radius: 10
        color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.10)
        border.color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, column.activeFocus ? 1 : 0.6)
        border.width: column.activeFocus ? 2 : 1
    }

    ListView {
        id: wheel
        objectName: "wheel"
        anchors.fill: parent
        model: column.items
        clip: true
        snapMode: ListView.SnapToItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        preferredHighlightBegin: (height - column.rowHeight) / 2
        preferredHighlightEnd: (height + column.rowHeight) / 2
        highlightMoveDuration: 0
        boundsBehavior: Flickable.StopAtBounds
        onCurrentIndexChanged: {
            if (currentIndex < 0 || currentIndex === column.wanted)
                return
            if (moving) { // the user's drag or flick
                column.wanted = currentIndex
                column.selected(currentIndex)
            } else {
                Qt.callLater(() => { if (wheel.currentIndex !== column.wanted) wheel.currentIndex = column.wanted })
            }
        }
        onMovementEnded: {
            if (currentIndex >= 0 && currentIndex !== column.wanted) {
                column.wanted = currentIndex
                column.selected(currentIndex)
            }
        }
        delegate: Label {
            required property var modelData
            required property int index
            // Rows away from the band, for the wheel's fading and shrinking.
            readonly property real distance: Math.abs(y + height / 2 - wheel.contentY - wheel.height / 2) / height
            width: wheel.width
            height: column.rowHeight
            text: modelData
            textFormat: Text.PlainText
            font.family: "Vazirmatn"
            font.pixelSize: 16
            color: AppColors.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            opacity: 1.0 - Math.min(0.8, distance * 0.3)
            scale: 1.0 - Math.min(0.2, distance * 0.07)
            // A click on a row above or below the band brings that row under it, as a turn would.
            TapHandler {
                onTapped: column.step(index - column.wanted)
            }
        }
    }

    // The mouse wheel steps rows; the list itself never scrolls by it. Above the list and taking no button, so
    // presses, drags and flicks still reach the list.
    MouseArea {
        objectName: "wheelTurner"
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => {
            column.turn(wheel.angleDelta.y)
            wheel.accepted = true
        }
    }
}
