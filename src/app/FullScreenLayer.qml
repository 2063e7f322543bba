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

    Repeater {
        model: pages
        delegate: Rectangle {
            id: page
            required property int pageId
            required property string kind
            required property int index
            objectName: "fullScreenPage"
            anchors.fill: parent
            z: index
            color: AppColors.background

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                hoverEnabled: true
                onWheel: (wheel) => wheel.accepted = true
            }
            Loader {
                id: loader
                anchors.fill: parent
                // Loaded by address: nothing of a ring screen is compiled until an alarm rings. The task-alarm,
                // azan and birthday screens come with the alarms; until then each kind gets the placeholder.
                source: Qt.resolvedUrl("RingPlaceholder.qml")
                onLoaded: {
                    item.title = page.kind === "azan" ? ShellTexts.azanRingTitle
                               : page.kind === "birthday" || page.kind === "greeting" ? ShellTexts.birthdayTitle
                               : ShellTexts.ringTitle
                    const extra = screens.extras[page.pageId]
                    const props = extra ? extra.properties : {}
                    for (const key in props)
                        item[key] = props[key]
                }
            }
            Connections {
                target: loader.item
                ignoreUnknownSignals: true
                function onCloseRequested() { screens.close(page.pageId) }
            }
        }
    }
}
