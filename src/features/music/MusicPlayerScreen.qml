import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The music library: the folder choice, the eight library tabs, search and sort. In the shell it is the music
// tab; as a page it has its own back button, background and mini player.
FocusScope {
    id: screen
    objectName: "musicPlayerScreen"
    property bool embedded: true
    property bool searching: false
    // The library's statuses, in the order of its enum.
    readonly property var st: ({ Idle: 0, Loading: 1, Ready: 2, NeedsAccess: 3, Blocked: 4, Unsupported: 5, Failed: 6 })
    readonly property var library: App.musicLibrary
    // A scan over the songs already held (every new screen makes one) leaves them shown; a first scan, with
    // none known, shows the busy state.
    readonly property bool ready: library.status === screen.st.Ready || library.refreshing
    readonly property int rev: library.revision
    // The library tabs made so far (the first at once, each other one when first chosen).
    property var visitedTabs: [true, false, false, false, false, false, false, false]
    // The thin bar of a refresh comes only once it has run a while: a rescan that ends sooner, and finds the
    // songs shown, changes nothing on the screen.
    readonly property bool refreshingNow: library.refreshing
    onRefreshingNowChanged: if (!refreshingNow) refreshDelay.passed = false
    Timer {
        id: refreshDelay
        property bool passed: false
        interval: 1000
        running: screen.refreshingNow && !passed
        onTriggered: passed = true
    }

    // At once, so that the first frame already shows the kept library being read (not the busy state).
    Component.onCompleted: library.load(false)

    function openGroup(kind, key, title) {
        ApplicationWindow.window.pushPageAt(Qt.resolvedUrl("SongGroupScreen.qml"), { kind: kind, key: key, title: title })
    }
    function closeSearch() {
        searching = false
        searchField.text = ""
        screen.forceActiveFocus()
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Space && App.player.hasSong) {
            App.player.togglePlay()
            event.accepted = true
        } else if (event.key === Qt.Key_F5) {
            library.load(false)
            event.accepted = true
        } else if (event.key === Qt.Key_Escape && searching) {
            closeSearch()
            event.accepted = true
        } else if (event.key === Qt.Key_Escape && !embedded) {
            // On its own page (from settings), Escape leaves it as its back button does.
            ApplicationWindow.window.popPage()
            event.accepted = true
        }
    }

    Connections {
        target: screen.library
        function onFolderPickRequested(title) {
            folderDialog.active = true
            folderDialog.item.title = title
            folderDialog.item.open()
        }
        // Answered elsewhere (or no longer waited for): the dialog has nothing left to answer.
        function onPickingChanged() {
            if (!screen.library.picking && folderDialog.item && folderDialog.item.showing)
                folderDialog.item.close()
        }
    }
    // Made at the first folder choice, then kept.
    Loader {
        id: folderDialog
        active: false
        sourceComponent: OwnFileDialog {
            objectName: "musicFolderDialog"
            selectFolder: true
            onAccepted: screen.library.answerFolderPick(selectedFolder)
            onRejected: screen.library.answerFolderPick("")
        }
    }

    // Only on its own page: in the shell the shell's background is behind it. Not made at all there, since a
    // hidden background still decodes its picture (and asks for frames that change nothing) when it is sized.
    Loader {
        anchors.fill: parent
        active: !screen.embedded
        sourceComponent: AppBackground {
            darkOverlay: 0.78
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The app bar: the title or the search field, and the actions once the library is ready.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 56
            color: Qt.rgba(AppColors.panel.r, AppColors.panel.g, AppColors.panel.b, screen.embedded ? 0.9 : 1)
            // A scan over the songs shown runs: a thin bar along the bar's edge, covering nothing.
            Loader {
                objectName: "musicRefreshing"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 3
                active: screen.library.refreshing && refreshDelay.passed
                sourceComponent: ProgressBar {
                    indeterminate: true
                }
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 12
                spacing: 4
                IconButton {
                    visible: !screen.embedded
                    iconName: "arrow_forward"
                    tip: MusicTexts.back
                    onClicked: ApplicationWindow.window.popPage()
                }
                LogoTitle {
                    visible: !screen.searching
                    Layout.fillWidth: true
                    title: MusicTexts.screenTitle
                }
                TextField {
                    id: searchField
                    objectName: "musicSearchField"
                    visible: screen.searching
                    Layout.fillWidth: true
                    placeholderText: MusicTexts.searchHint
                    background: Item {}
                    Keys.onEscapePressed: screen.closeSearch()
                }
                IconButton {
                    objectName: "musicSearchToggle"
                    visible: screen.ready
                    iconName: screen.searching ? "close" : "search"
                    tip: screen.searching ? MusicTexts.closeSearchTip : MusicTexts.searchTip
                    onClicked: {
                        if (screen.searching) {
                            screen.closeSearch()
                        } else {
                            screen.searching = true
                            Qt.callLater(() => searchField.forceActiveFocus())
                        }
                    }
                }
                IconButton {
                    objectName: "musicSortButton"
                    visible: screen.ready && !screen.searching
                    iconName: "sort"
                    tip: MusicTexts.sortTip
                    onClicked: {
                        sortMenu.active = true
                        sortMenu.item.open()
                    }
                    // Made at the first press.
                    Loader {
                        id: sortMenu
                        active: false
                        sourceComponent: Menu {
                            Repeater {
                                model: [{ key: "title", label: MusicTexts.sortTitle }, { key: "artist", label: MusicTexts.sortArtist },
                                        { key: "newest", label: MusicTexts.sortNewest }, { key: "longest", label: MusicTexts.sortLongest }]
                                MenuItem {
                                    required property var modelData
                                    text: modelData.label
                                    checkable: true
                                    checked: screen.library.sort === modelData.key
                                    onTriggered: screen.library.setSort(modelData.key)
                                }
                            }
                        }
                    }
                }
                IconButton {
                    objectName: "musicFolderButton"
                    // Also while a scan runs: a folder that never ends reading can always be left for another.
                    visible: (screen.ready || screen.library.status === screen.st.Loading) && !screen.searching
                    iconName: "folder_open"
                    tip: MusicTexts.changeFolderTip
                    onClicked: screen.library.load(true)
                }
            }
        }

        TabBar {
            id: tabs
            objectName: "musicTabs"
            onCurrentIndexChanged: if (!screen.visitedTabs[currentIndex]) {
                let visited = screen.visitedTabs.slice()
                visited[currentIndex] = true
                screen.visitedTabs = visited
            }
            Layout.fillWidth: true
            visible: screen.ready && !screen.searching && screen.library.songCount > 0
            background: Item {}
            Repeater {
                model: [MusicTexts.tabSongs, MusicTexts.tabLiked, MusicTexts.tabPlaylists, MusicTexts.tabMostPlayed,
                        MusicTexts.tabRecent, MusicTexts.tabAlbums, MusicTexts.tabArtists, MusicTexts.tabFolders]
                TabButton {
                    required property string modelData
                    text: modelData
                    width: implicitWidth
                }
            }
        }

        // The body by the library's status.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The states other than the songs are made only while they are shown: at an open with songs known
            // none of them is built, and a status change behind the songs touches nothing drawn.
            Loader {
                anchors.centerIn: parent
                width: parent.width - 64
                active: screen.library.status === screen.st.Idle
                        || (screen.library.status === screen.st.Loading && !screen.library.refreshing
                            && !screen.library.restoring)
                sourceComponent: Column {
                    spacing: 12
                    BusyIndicator {
                        anchors.horizontalCenter: parent.horizontalCenter
                        running: true
                    }
                    Label {
                        width: parent.width
                        visible: screen.library.status === screen.st.Loading
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        color: AppColors.muted
                        text: MusicTexts.scanning
                    }
                    Button {
                        objectName: "musicStopScan"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: screen.library.status === screen.st.Loading
                        text: MusicTexts.stopScan
                        icon.name: "stop"
                        onClicked: screen.library.cancelScan()
                    }
                }
            }
            Loader {
                anchors.fill: parent
                active: screen.library.status === screen.st.Unsupported
                sourceComponent: EmptyTab {
                    icon: "smartphone"
                    text: MusicTexts.unsupported
                }
            }
            // The folder choice.
            Loader {
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 16
                active: screen.library.status === screen.st.NeedsAccess
                        || screen.library.status === screen.st.Blocked
                sourceComponent: SectionCard {
                    objectName: "musicAccessCard"
                    highlighted: true
                    ColumnLayout {
                        width: parent.width
                        spacing: 8
                        Icon { Layout.alignment: Qt.AlignHCenter; name: "library_music"; size: 52; color: AppColors.accent }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: MusicTexts.accessTitle
                            font.pixelSize: 16
                            font.weight: Font.Bold
                        }
                        Label {
                            Layout.fillWidth: true
                            text: MusicTexts.accessText
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            lineHeight: 1.8
                            color: AppColors.muted
                        }
                        AccentButton {
                            objectName: "musicPickFolder"
                            Layout.alignment: Qt.AlignHCenter
                            iconName: "folder_open"
                            text: MusicTexts.pickFolder
                            onClicked: screen.library.load(true)
                        }
                    }
                }
            }
            // A failed scan, or a folder without songs.
            Loader {
                anchors.centerIn: parent
                width: parent.width - 64
                active: screen.library.status === screen.st.Failed
                        || (screen.ready && screen.library.songCount === 0)
                sourceComponent: Column {
                    objectName: "musicRetry"
                    spacing: 12
                    readonly property bool failed: screen.library.status === screen.st.Failed
                    Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "music_off"; size: 48; color: AppColors.muted3 }
                    Label {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        lineHeight: 1.8
                        color: AppColors.muted
                        text: parent.failed ? MusicTexts.scanFailed : MusicTexts.emptyFolder
                    }
                    Button {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: MusicTexts.retry
                        icon.name: "refresh"
                        onClicked: screen.library.load(!parent.failed)
                    }
                }
            }

            // Search results: asked of the library once per change of the text. Made at the first search, then
            // kept.
            KeptLoader {
                anchors.fill: parent
                visible: screen.ready && screen.searching
                wanted: screen.searching
                sourceComponent: Item {
                    readonly property bool hasQuery: searchField.text.trim().length > 0
                    EmptyTab {
                        anchors.fill: parent
                        visible: !parent.hasQuery
                        icon: "search"
                        text: MusicTexts.searchPrompt
                    }
                    EmptyTab {
                        anchors.fill: parent
                        visible: parent.hasQuery && results.count === 0
                        icon: "search_off"
                        text: MusicTexts.nothingFound
                    }
                    // Before the first letter the list holds the songs tab's songs, made and laid out under the
                    // prompt but not shown (rowsShown), so that the first letter only fills the rows again: hiding
                    // the list and showing it again would lay every row out anew. Key and view change in the order
                    // that keeps rows: the new text before the search view, the songs again before the text.
                    SongListTab {
                        id: results
                        objectName: "musicSearchResults"
                        anchors.fill: parent
                        rowsShown: parent.hasQuery && count > 0
                        showHeader: false
                        view: "sorted"
                        replaceRows: true
                        active: screen.ready && screen.searching
                        onActionsRequested: (song) => actions.openFor(song)
                        function follow(text) {
                            if (text.trim().length > 0) {
                                key = text
                                view = "search"
                            } else {
                                view = "sorted"
                                key = ""
                            }
                        }
                        Connections {
                            target: searchField
                            function onTextChanged() { results.follow(searchField.text) }
                        }
                    }
                }
            }

            StackLayout {
                anchors.fill: parent
                visible: screen.ready && !screen.searching && screen.library.songCount > 0
                currentIndex: tabs.currentIndex
                SongListTab {
                    objectName: "musicSongsTab"
                    view: "sorted"
                    active: screen.ready
                    onActionsRequested: (song) => actions.openFor(song)
                }
                // The other tabs are made the first time they are chosen, and kept.
                Loader {
                    active: screen.visitedTabs[1]
                    sourceComponent: SongListTab {
                        view: "liked"
                        active: screen.ready && tabs.currentIndex === 1
                        emptyIcon: "favorite_border"
                        emptyText: MusicTexts.likedEmpty
                        onActionsRequested: (song) => actions.openFor(song)
                    }
                }
                Loader {
                    active: screen.visitedTabs[2]
                    sourceComponent: PlaylistsTab {
                        objectName: "musicPlaylistsTab"
                        onOpenRequested: (playlist) => screen.openGroup("playlist", playlist.id, playlist.name)
                        onNewRequested: actions.askName("", (name) => screen.library.createPlaylist(name))
                    }
                }
                Loader {
                    active: screen.visitedTabs[3]
                    sourceComponent: SongListTab {
                        view: "mostPlayed"
                        active: screen.ready && tabs.currentIndex === 3
                        ranked: true
                        emptyIcon: "leaderboard"
                        emptyText: MusicTexts.mostPlayedEmpty
                        onActionsRequested: (song) => actions.openFor(song)
                    }
                }
                Loader {
                    active: screen.visitedTabs[4]
                    sourceComponent: SongListTab {
                        view: "recent"
                        active: screen.ready && tabs.currentIndex === 4
                        emptyIcon: "history"
                        emptyText: MusicTexts.recentEmpty
                        onActionsRequested: (song) => actions.openFor(song)
                    }
                }
                Loader {
                    active: screen.visitedTabs[5]
                    sourceComponent: GroupListTab {
                        groupIcon: "album"
                        groups: screen.rev >= 0 && tabs.currentIndex === 5 ? screen.library.groupRows("album") : []
                        onOpened: (group) => screen.openGroup("album", group.name, group.name)
                    }
                }
                Loader {
                    active: screen.visitedTabs[6]
                    sourceComponent: GroupListTab {
                        groupIcon: "person"
                        groups: screen.rev >= 0 && tabs.currentIndex === 6 ? screen.library.groupRows("artist") : []
                        onOpened: (group) => screen.openGroup("artist", group.name, group.name)
                    }
                }
                Loader {
                    active: screen.visitedTabs[7]
                    sourceComponent: GroupListTab {
                        groupIcon: "folder"
                        groups: screen.rev >= 0 && tabs.currentIndex === 7 ? screen.library.groupRows("folder") : []
                        onOpened: (group) => screen.openGroup("folder", group.name, group.name)
                    }
                }
            }
        }

        // On its own page only: the shell has a mini player of its own.
        Loader {
            active: !screen.embedded
            visible: active
            Layout.fillWidth: true
            sourceComponent: MiniPlayer {}
        }
    }

    SongActions {
        id: actions
        objectName: "songActions"
    }
}
