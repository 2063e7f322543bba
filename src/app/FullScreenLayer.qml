import QtQuick
import QtQuick.Controls
import Vorela

// Full-screen pages over everything, newest on top: ring screens and the birthday greeting. A tap anywhere
// stays on the page; a page leaves only when it asks to. Any page can close while others cover it.
// While a page is shown it owns the keyboard: the focus is on its first button, Tab and Shift+Tab go round its
// buttons only, and `covered` (what stands under the layer) is hidden, so that neither a key nor a screen reader
// reaches it. When the last page closes, the focus goes back to the control that had it before the first.
Item {
    id: screens
    readonly property int count: pages.count
    readonly property bool covering: pages.count > 0
    // The items under the layer, hidden while it covers them; `firstPage` answers the page among them the focus
    // goes to when the control that had it is gone.
    property list<Item> covered
    property var firstPage: function() { return null }
    property int nextId: 1
    property var extras: ({}) // page id -> {properties, onClosed}
    property Item opener: null

    visible: covering
    onCoveringChanged: {
        for (let i = 0; i < covered.length; ++i)
            covered[i].visible = !covering
        if (!covering)
            Qt.callLater(giveBackFocus)
    }
    function giveBackFocus() {
        if (covering)
            return
        const back = opener
        opener = null
        if (!KeyboardFocus.focusItem(back))
            KeyboardFocus.focusFirst(firstPage())
    }

    function push(kind, properties, onClosed) {
        if (!covering)
            opener = Window.activeFocusItem
        const id = nextId++
        const e = extras
        e[id] = { properties: properties, onClosed: onClosed }
        extras = e
        pages.append({ pageId: id, kind: kind })
        return id
    }
    function close(pageId) {
        for (let i = 0; i < pages.count; ++i) {
            if (pages.get(i).pageId === pageId) {
                pages.remove(i)
                if (i === pages.count) // it was the top page
                    focusTop()
                const extra = extras[pageId]
                delete extras[pageId]
                if (extra && extra.onClosed)
                    extra.onClosed()
                return
            }
        }
    }

    ListModel {
        id: pages
    }

    Connections {
        target: AlarmListener
        function onPushRequested(pageId, screen, alarm) {
            const kind = screen === AlarmListener.Azan ? "azan" : screen === AlarmListener.Birthday ? "birthday" : "task"
            screens.push(kind, { alarm: alarm }, function() { AlarmListener.pageClosed(pageId) })
        }
    }
    Component.onCompleted: AlarmListener.presenterReady = true
    Component.onDestruction: AlarmListener.presenterReady = false

    // The newest page holds the keyboard focus; when it closes, the one under it takes it back.
    function focusTop() {
        const top = repeater.itemAt(pages.count - 1)
        if (top && !KeyboardFocus.focusFirst(top))
            top.forceActiveFocus()
    }

    Repeater {
        id: repeater
        model: pages
        delegate: FocusScope {
            id: page
            required property int pageId
            required property string kind
            required property int index
            objectName: "fullScreenPage"
            anchors.fill: parent
            z: index
            // Only the newest page is shown: the ones under it take neither the focus nor a screen reader.
            visible: index === pages.count - 1

            // Every key stays with the page: Escape and Back do not close it, and nothing under it (the window's
            // shortcuts included) sees a key while it is shown. Tab and Shift+Tab go round the page's buttons.
            readonly property bool tabTrap: true
            Keys.onShortcutOverride: (event) => event.accepted = true
            Keys.onPressed: (event) => event.accepted = true

            Rectangle {
                anchors.fill: parent
                color: AppColors.background
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                hoverEnabled: true
                onWheel: (wheel) => wheel.accepted = true
            }
            Loader {
                id: loader
                anchors.fill: parent
                focus: true
                // Loaded by address: nothing of a ring screen is compiled until an alarm rings. The shell's
                // birthday greeting is the birthday page without an alarm.
                Component.onCompleted: {
                    const extra = screens.extras[page.pageId]
                    const props = Object.assign({}, extra ? extra.properties : {})
                    const address = page.kind === "azan" ? "../features/azan/AzanRingScreen.qml"
                                  : page.kind === "birthday" || page.kind === "greeting" ? "../features/alarm/BirthdayScreen.qml"
                                  : "../features/alarm/AlarmRingScreen.qml"
                    setSource(Qt.resolvedUrl(address), props)
                }
                // Once the page stands in the layer (it is still being made here).
                onLoaded: Qt.callLater(screens.focusTop)
            }
            Connections {
                target: loader.item
                ignoreUnknownSignals: true
                function onCloseRequested() { screens.close(page.pageId) }
            }
        }
    }
}
