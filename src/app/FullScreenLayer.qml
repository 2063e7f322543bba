import QtQuick
import QtQuick.Controls
import Vorela

// Full-screen pages over everything, newest on top: ring screens and the birthday greeting. A tap anywhere
// stays on the page; a page leaves only when it asks to. Any page can close while others cover it.
Item {
    id: screens
    readonly property int count: pages.count
    property int nextId: 1
    property var extras: ({}) // page id -> {properties, onClosed}

    visible: pages.count > 0

    function push(kind, properties, onClosed) {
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
        if (top)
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

            // Every key stays with the page: Escape and Back do not close it, and nothing under it (the window's
            // shortcuts included) sees a key while it is shown. Tab still moves between the page's buttons.
            Keys.onShortcutOverride: (event) => event.accepted = true
            Keys.onPressed: (event) => {
                if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab)
                    event.accepted = true
            }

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
                onLoaded: page.forceActiveFocus()
            }
            Connections {
                target: loader.item
                ignoreUnknownSignals: true
                function onCloseRequested() { screens.close(page.pageId) }
            }
        }
    }
}
