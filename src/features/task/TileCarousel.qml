import QtQuick
import QtQuick.Controls
import Vorela

// A horizontally scrolling list of tiles, `itemWidth` wide and 8 apart. It shows its selected tile: at once
// when first shown, with a 300 ms ease-out scroll when the selection changes; with none selected it stays.
PlainListView {
    id: list
    property int selectedIndex: -1
    property real itemWidth: 76
    property real itemHeight: 62
    property bool shown: false

    orientation: ListView.Horizontal
    spacing: EditorParts.carouselGap
    implicitHeight: itemHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    keyNavigationEnabled: false
    interactive: contentWidth > width

    // The offset from the start edge as a contentX, whose start edge is on the right in a right-to-left list.
    function reveal(animate) {
        if (width <= 0)
            return
        const offset = EditorParts.revealOffset(selectedIndex, itemWidth, width, contentWidth)
        if (offset < 0)
            return
        const target = effectiveLayoutDirection === Qt.RightToLeft
            ? originX + contentWidth - width - offset
            : originX + offset
        scroll.stop()
        if (animate) {
            scroll.to = target
            scroll.start()
        } else {
            contentX = target
        }
    }

    onSelectedIndexChanged: if (shown) Qt.callLater(reveal, true)
    onWidthChanged: if (!shown && width > 0) {
        shown = true
        Qt.callLater(reveal, false)
    }

    NumberAnimation {
        id: scroll
        target: list
        property: "contentX"
        duration: 300
        easing.type: Easing.OutCubic
    }
}
