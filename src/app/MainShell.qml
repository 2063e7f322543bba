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
    // On completion rather than after a frame: a window that starts hidden draws no frame until it is shown.
    Component.onCompleted: Qt.callLater(shellState.opened)

    function openTab(key) {
        for (let i = 0; i < shellState.tabs.length; ++i) {
            if (shellState.tabs[i].key === key) {
                shellState.open(i)
                return
            }
        }
    }

    Connections {
        target: shellState
        function onBirthdayScreenRequested() {
            const window = ApplicationWindow.window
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

        SideNav {
            objectName: "sideNav"
            visible: shell.wide
            Layout.fillHeight: true
            Layout.preferredWidth: implicitWidth
            items: shellState.tabs
            currentIndex: shellState.currentTab
            onSelected: (index) => shellState.open(index)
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
                    model: shellState.tabs
                    delegate: Item {
                        id: tabPage
                        required property var modelData
                        required property int index
                        objectName: "tab_" + modelData.key
                        readonly property bool narrowed: shell.wide && !modelData.fullWidth

                        Item {
                            id: frame
                            objectName: "tabFrame_" + tabPage.modelData.key
                            width: tabPage.narrowed ? AppLayout.readableWidth(tabPage.width) : tabPage.width
                            height: tabPage.height
                            anchors.horizontalCenter: parent.horizontalCenter
                            Loader {
                                anchors.fill: parent
                                // A tab's screen is made when the tab is first opened (so the music library is
                                // not built, or scanned, before that) and then stays, with its state.
                                active: shellState.visited.indexOf(tabPage.index) >= 0
                                sourceComponent: {
                                    switch (tabPage.modelData.key) {
                                    case "today": return todayScreen
                                    case "week": return weekScreen
                                    case "calendar": return calendarScreen
                                    case "music": return musicScreen
                                    case "progress": return progressScreen
                                    case "settings": return settingsScreen
                                    case "notes": return notesScreen
                                    case "money": return moneyScreen
                                    case "books": return booksScreen
                                    case "assistant": return assistantScreen
                                    }
                                }
                            }
                        }
                        Component {
                            id: todayScreen
                            TodayScreen {
                                onOpenProgress: shell.openTab("progress")
                            }
                        }
                        Component {
                            id: weekScreen
                            WeekScreen {}
                        }
                        Component {
                            id: calendarScreen
                            CalendarScreen {}
                        }
                        Component {
                            id: musicScreen
                            MusicPlayerScreen { embedded: true }
                        }
                        Component {
                            id: progressScreen
                            ProgressScreen {}
                        }
                        Component {
                            id: settingsScreen
                            SettingsScreen {}
                        }
                        Component {
                            id: notesScreen
                            NotesScreen {}
                        }
                        Component {
                            id: moneyScreen
                            MoneyScreen {}
                        }
                        Component {
                            id: booksScreen
                            BooksScreen {}
                        }
                        Component {
                            id: assistantScreen
                            AssistantScreen {}
                        }
                    }
                }
            }

            // The mini player, above the bottom bar; it takes no height without a song.
            Item {
                id: miniPlayerSlot
                objectName: "miniPlayerSlot"
                Layout.fillWidth: true
                Layout.preferredHeight: miniPlayer.implicitHeight
                implicitHeight: miniPlayer.implicitHeight
                MiniPlayer {
                    id: miniPlayer
                    anchors.left: parent.left
                    anchors.right: parent.right
                }
            }

            ScrollableNavBar {
                id: bottomBar
                objectName: "bottomBar"
                visible: !shell.wide
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                items: shellState.tabs
                currentIndex: shellState.currentTab
                onSelected: (index) => shellState.open(index)
            }
        }
    }
}
