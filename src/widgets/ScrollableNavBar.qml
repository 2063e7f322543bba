import QtQuick
import QtQuick.Controls
import Vorela

// The bottom bar of narrow windows: fixed-width buttons in a row that scrolls when they do not fit, with
// five and a half visible so that the cut item shows there is more. Selecting an item brings it to the middle.
// For the keyboard the buttons are one stop of the Tab chain: Tab lands on the current one, the arrows (Home,
// End) move along the bar in its reading direction, Enter or Space opens one.
Rectangle {
    id: bar
    // Each item: {label, icon, activeIcon}.
    property var items: []
    property int currentIndex: 0
    signal selected(int index)
    // The button the Tab chain stops at: the current one, until the arrows move on.
    property int focusIndex: currentIndex

    function moveFocus(index) {
        if (items.length === 0)
            return
        const next = (index + items.length) % items.length
        // A reveal still scrolling (a tab just opened) would carry the bar away from the button moved to.
        scroll.stop()
        list.positionViewAtIndex(next, ListView.Contain)
        const button = list.itemAtIndex(next)
        if (button)
            button.forceActiveFocus(Qt.TabFocusReason)
        focusIndex = next
    }

    readonly property real itemWidth: AppLayout.navItemWidth(list.width, items.length)
    property int revealedIndex: 0

    implicitHeight: 72
    color: AppColors.panel

    onCurrentIndexChanged: {
        focusIndex = currentIndex
        Qt.callLater(reveal)
    }
    // A bar made after another tab was opened (the window narrowed later) brings that tab into view once it has
    // its width.
    onWidthChanged: Qt.callLater(reveal)

    // The logical offset (from the start edge) that centres the current item, as a contentX of the list,
    // whose start edge is on the right in a right-to-left layout.
    function reveal() {
        if (currentIndex === revealedIndex || list.width <= 0)
            return
        revealedIndex = currentIndex
        const offset = AppLayout.navRevealOffset(currentIndex, itemWidth, list.width, list.contentWidth)
        const target = list.effectiveLayoutDirection === Qt.RightToLeft
            ? list.originX + list.contentWidth - list.width - offset
            : list.originX + offset
        scroll.stop()
        scroll.to = target
        scroll.start()
    }

    NumberAnimation {
        id: scroll
        target: list
        property: "contentX"
        duration: 250
        easing.type: Easing.OutCubic
    }

    ListView {
        id: list
        objectName: "navBarList"
        anchors.fill: parent
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // Every button stays made, so that the one with the focus never goes when the bar scrolls.
        cacheBuffer: Math.max(0, bar.itemWidth * bar.items.length)
        model: bar.items
        delegate: Item {
            id: button
            required property var modelData
            required property int index
            readonly property bool current: index === bar.currentIndex
            objectName: "navBarButton" + index
            width: bar.itemWidth
            height: list.height

            Accessible.role: Accessible.Button
            Accessible.name: modelData.label
            Accessible.checkable: true
            Accessible.checked: current
            Accessible.focusable: true
            Accessible.onPressAction: bar.selected(index)

            // The focused button stays a stop until the focus leaves it: Qt refuses to drop it while focused.
            activeFocusOnTab: index === bar.focusIndex || activeFocus
            Keys.onPressed: (event) => {
                // Forward along the bar is to the left in a right-to-left layout.
                const forward = list.effectiveLayoutDirection === Qt.RightToLeft ? Qt.Key_Left : Qt.Key_Right
                const backward = forward === Qt.Key_Left ? Qt.Key_Right : Qt.Key_Left
                if (event.key === forward)
                    bar.moveFocus(index + 1)
                else if (event.key === backward)
                    bar.moveFocus(index - 1)
                else if (event.key === Qt.Key_Home)
                    bar.moveFocus(0)
                else if (event.key === Qt.Key_End)
                    bar.moveFocus(bar.items.length - 1)
                else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)
                    bar.selected(index)
                else
                    return
                event.accepted = true
            }
            FocusFrame {
                anchors.margins: 2
            }

            Column {
                anchors.centerIn: parent
                width: parent.width
                spacing: 4
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 56
                    height: 30
                    radius: 15
                    color: button.current ? AppColors.primaryDark : "transparent"
                    Behavior on color { ColorAnimation { duration: 200 } }
                    Icon {
                        anchors.centerIn: parent
                        name: button.current ? button.modelData.activeIcon : button.modelData.icon
                        filled: button.current
                        size: 22
                        color: button.current ? AppColors.primaryPale : AppColors.muted
                    }
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: button.modelData.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 12
                    font.bold: button.current
                    color: button.current ? AppColors.primaryPale : AppColors.muted
                    Accessible.ignored: true
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: bar.selected(button.index)
            }
        }
    }
}
