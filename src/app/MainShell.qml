import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The signed-in user's home: ten tabs in one stack (each made when first opened and kept from then on), a side
// navigation on wide windows and a scrollable bottom bar on narrow ones, and an app bar by tab and space.
Item {
    id: shell
    objectName: "mainShell"
    readonly property bool wide: AppLayout.isWide(width)
    readonly property var tab: shellState.tabs[shellState.currentTab]
    property alias controller: shellState

    MainShellController {
        id: shellState
        studySpace: App.space.space === "study"
        // A new name or birth date plans the birthday again.
        profileSignature: App.session.name + "|" + App.session.birthDate
    }
    // On completion rather than after a frame: a window that starts hidden draws no frame until it is shown. The
    // first tab's screen takes the focus as every tab's does when it opens.
    Component.onCompleted: {
        Qt.callLater(shellState.opened)
        focusPending = true
        Qt.callLater(focusScreen)
    }

    // The tabs by keyboard: Ctrl+1 to Ctrl+9 and Ctrl+0 open the ten tabs in order, Ctrl+PageDown and
    // Ctrl+PageUp the next and the previous one, round the ends (Ctrl+Tab stays the notes screen's own). Only while
    // the shell is the page shown: a page pushed over it hides it. Written out rather than made by an instantiator
    // (the tabs are always the same ten): they are then compiled with the shell and made with it in one go.
    Shortcut { sequence: "Ctrl+1"; enabled: shell.visible; onActivated: shell.select(0) }
    Shortcut { sequence: "Ctrl+2"; enabled: shell.visible; onActivated: shell.select(1) }
    Shortcut { sequence: "Ctrl+3"; enabled: shell.visible; onActivated: shell.select(2) }
    Shortcut { sequence: "Ctrl+4"; enabled: shell.visible; onActivated: shell.select(3) }
    Shortcut { sequence: "Ctrl+5"; enabled: shell.visible; onActivated: shell.select(4) }
    Shortcut { sequence: "Ctrl+6"; enabled: shell.visible; onActivated: shell.select(5) }
    Shortcut { sequence: "Ctrl+7"; enabled: shell.visible; onActivated: shell.select(6) }
    Shortcut { sequence: "Ctrl+8"; enabled: shell.visible; onActivated: shell.select(7) }
    Shortcut { sequence: "Ctrl+9"; enabled: shell.visible; onActivated: shell.select(8) }
    Shortcut { sequence: "Ctrl+0"; enabled: shell.visible; onActivated: shell.select(9) }
    Shortcut {
        sequence: "Ctrl+PgDown"
        enabled: shell.visible
        onActivated: shellState.open((shellState.currentTab + 1) % shellState.tabs.length)
    }
    Shortcut {
        sequence: "Ctrl+PgUp"
        enabled: shell.visible
        onActivated: shellState.open((shellState.currentTab + shellState.tabs.length - 1) % shellState.tabs.length)
    }

    // The screen of the tab just opened takes the focus, on the control it names as its first
    // (`firstControl`), else on its first stop of the Tab chain; once the stack shows it, laid out.
    property bool focusPending: false
    function focusScreen() {
        const page = tabRepeater.itemAt(shellState.currentTab)
        const screen = page ? page.screen : null
        if (!focusPending || !screen || !page.visible)
            return
        focusPending = false
        if (screen.firstControl && KeyboardFocus.focusItem(screen.firstControl))
            return
        if (!KeyboardFocus.focusFirst(screen))
            screen.forceActiveFocus()
    }
    // A navigation entry chosen: its tab opens; chosen again, its screen takes the focus all the same.
    function select(index) {
        if (index === shellState.currentTab) {
            focusPending = true
            focusScreen()
        }
        shellState.open(index)
    }
    Connections {
        target: shellState
        function onCurrentTabChanged() {
            shell.focusPending = true
            Qt.callLater(shell.focusScreen)
        }
    }

    function openTab(key) {
        for (let i = 0; i < shellState.tabs.length; ++i) {
            if (shellState.tabs[i].key === key) {
                shellState.open(i)
                return
            }
        }
    }

    // The screen of one tab: its QML file (compiled only when the tab is first opened) and what it is given.
    function screenOf(key) {
        switch (key) {
        case "today": return { address: "../features/today/TodayScreen.qml" }
        case "week": return { address: "../features/week/WeekScreen.qml" }
        case "calendar": return { address: "../features/calendar/CalendarScreen.qml" }
        // The library starts reading what it already holds before its screen is made, on a worker beside the
        // making, so that its songs are there by the screen's first frames.
        case "music": return { address: "../features/music/MusicPlayerScreen.qml", properties: { embedded: true },
                               before: () => { if (App.musicLibrary) App.musicLibrary.load(false) } }
        case "progress": return { address: "../features/progress/ProgressScreen.qml" }
        case "settings": return { address: "../features/settings/SettingsScreen.qml" }
        case "notes": return { address: "../features/notes/NotesScreen.qml" }
        case "money": return { address: "../features/money/MoneyScreen.qml" }
        case "books": return { address: "../features/books/BooksScreen.qml" }
        case "assistant": return { address: "../features/assistant/AssistantScreen.qml" }
        }
        return null
    }

    Connections {
        target: shellState
        function onBirthdayScreenRequested() {
            const window = shell.ApplicationWindow.window
            if (window && window.pushFullScreen)
                window.pushFullScreen("greeting", {})
        }
    }

    Binding {
        target: shell.ApplicationWindow.window
        property: "bottomBarInset"
        value: (shell.wide ? 0 : bottomBar.height) + miniPlayerSlot.height
        when: shell.ApplicationWindow.window !== null
    }

    // The background music: plays while the shell is there; its player goes with it.
    BackgroundMusicHost {
        id: backgroundMusic
        objectName: "backgroundMusic"
        // On completion, as the open sequence: a window that starts hidden draws no frame.
        Component.onCompleted: Qt.callLater(backgroundMusic.start)
    }

    // The chosen background picture.
    AppBackground {
        anchors.fill: parent
        darkOverlay: 0.78
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // Each navigation is made once the shell first has a width that shows it (a wide window makes no
        // bottom bar), then kept.
        KeptLoader {
            id: sideNav
            visible: shell.wide
            Layout.fillHeight: true
            Layout.preferredWidth: item ? item.implicitWidth : 0
            // From the width itself: `wide` is a binding of its own and may not have followed the width yet
            // (the shell's first width made the bottom bar as well in a wide window).
            wanted: shell.width > 0 && AppLayout.isWide(shell.width)
            sourceComponent: SideNav {
                objectName: "sideNav"
                items: shellState.tabs
                currentIndex: shellState.currentTab
                onSelected: (index) => shell.select(index)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ShellAppBar {
                objectName: "appBar"
                visible: !shell.tab.hideAppBar
                Layout.fillWidth: true
                title: shellState.title
                showSearch: shell.tab.showSearch
                showSpaceSwitch: shell.tab.showSpaceSwitch
            }

            StackLayout {
                id: tabStack
                objectName: "tabStack"
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: shellState.currentTab

                Repeater {
                    id: tabRepeater
                    model: shellState.tabs
                    delegate: Item {
                        id: tabPage
                        required property var modelData
                        required property int index
                        readonly property Item screen: screenLoader.item
                        objectName: "tab_" + modelData.key
                        onVisibleChanged: if (visible) shell.focusScreen()
                        readonly property bool narrowed: shell.wide && !modelData.fullWidth
                        // The stack sizes a page only once it is the current one, which is just after its screen
                        // is made at the first open: until then the page takes the stack's size, and the screen is
                        // made at the size it is shown in (handed to it as it is made), so that its texts are not
                        // laid out at no width first and then again.
                        readonly property size pageSize: width > 0 && height > 0 ? Qt.size(width, height)
                                                                                 : Qt.size(tabStack.width, tabStack.height)

                        Item {
                            id: frame
                            objectName: "tabFrame_" + tabPage.modelData.key
                            width: tabPage.narrowed ? AppLayout.readableWidth(tabPage.pageSize.width)
                                                    : tabPage.pageSize.width
                            height: tabPage.pageSize.height
                            anchors.horizontalCenter: parent.horizontalCenter
                            Loader {
                                id: screenLoader
                                anchors.fill: parent
                                // A tab's screen is made when the tab is first opened (so the music library is
                                // not built, or scanned, and no other screen is compiled before that) and then
                                // stays, with its state.
                                readonly property bool wanted: shellState.visited.indexOf(tabPage.index) >= 0
                                onWantedChanged: load()
                                Component.onCompleted: load()
                                function load() {
                                    if (!wanted || status !== Loader.Null)
                                        return
                                    const screen = shell.screenOf(tabPage.modelData.key)
                                    if (screen && screen.before)
                                        screen.before()
                                    if (screen)
                                        setSource(Qt.resolvedUrl(screen.address),
                                                  Object.assign({ width: frame.width, height: frame.height },
                                                                screen.properties || {}))
                                }
                                onLoaded: {
                                    // The today screen's way to the progress tab.
                                    if (item.openProgress)
                                        item.openProgress.connect(() => shell.openTab("progress"))
                                }
                            }
                        }
                    }
                }
            }

            // The mini player, above the bottom bar; it takes no height without a song. It is made with the first
            // song (by address, so none of the player's parts is compiled before), then kept.
            Item {
                id: miniPlayerSlot
                objectName: "miniPlayerSlot"
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                implicitHeight: miniPlayer.item ? miniPlayer.item.implicitHeight : 0
                KeptLoader {
                    id: miniPlayer
                    anchors.left: parent.left
                    anchors.right: parent.right
                    wanted: App.player.hasSong
                    source: active ? Qt.resolvedUrl("../features/player/MiniPlayer.qml") : ""
                }
            }

            KeptLoader {
                id: bottomBar
                visible: !shell.wide
                Layout.fillWidth: true
                Layout.preferredHeight: item ? item.implicitHeight : 0
                wanted: shell.width > 0 && !AppLayout.isWide(shell.width)
                sourceComponent: ScrollableNavBar {
                    objectName: "bottomBar"
                    items: shellState.tabs
                    // Followed while shown: a hidden bar scrolled and faded its buttons at every switch, and
                    // those animations kept the window drawing. Shown again, it takes the tab open then.
                    Binding on currentIndex {
                        value: shellState.currentTab
                        when: !shell.wide
                        restoreMode: Binding.RestoreNone
                    }
                    onSelected: (index) => shell.select(index)
                }
            }
        }
    }
}
