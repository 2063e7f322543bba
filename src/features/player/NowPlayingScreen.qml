import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The whole-window player: artwork, title and artist with the like button, the seek bar, the transport row and
// the sleep, speed and queue sheets. The chevron, Escape and Back close it.
FocusScope {
    id: screen
    objectName: "nowPlayingScreen"
    focus: true
    readonly property var song: App.player.current
    readonly property bool has: App.player.hasSong
    readonly property bool liked: has && App.musicLibrary.revision >= 0 && App.musicLibrary.isLiked(song)

    // The mini player's artwork in window coordinates when it opened this screen (empty: no flight).
    property rect flightFrom: Qt.rect(0, 0, 0, 0)
    readonly property bool flies: !Motion.reduced && flightFrom.width > 0

    function close() {
        const w = ApplicationWindow.window
        if (!w)
            return
        // Back into the mini player while the page fades, when there is still a song for it to show.
        if (flies && has)
            flyer.fly(artRect(), flightFrom, 8, false)
        w.popPage()
    }
    // The large artwork's place in window coordinates once the page has settled at the top of the navigator.
    function artRect() {
        const origin = screen.parent ? screen.parent.mapToItem(null, 0, 0) : Qt.point(0, 0)
        const p = artwork.mapToItem(screen, 0, 0)
        return Qt.rect(origin.x + p.x, origin.y + p.y, artwork.width, artwork.height)
    }
    Component.onCompleted: {
        if (flies && has)
            Qt.callLater(() => flyer.fly(screen.flightFrom, screen.artRect(), 24, true))
    }
    // Opened, the focus is on its first control, as on every page.
    StackView.onActivated: if (!KeyboardFocus.enter(screen)) forceActiveFocus()
    Keys.onEscapePressed: close()
    Keys.onBackPressed: close()
    // Space plays or pauses wherever the focus is on this page (a button clicked last included), except in a
    // text field, which keeps its space. While the keyboard is in use, a focused button takes its Space first
    // (it is pressed, as everywhere), and Space plays or pauses only where no control takes it.
    Shortcut {
        sequence: "Space"
        enabled: screen.StackView.status === StackView.Active && screen.has && !KeyboardFocus.shown
        onActivated: App.player.togglePlay()
    }
    Keys.onSpacePressed: (event) => {
        event.accepted = screen.has
        if (screen.has)
            App.player.togglePlay()
    }

    // A message (a song that did not open) floats above the transport row, never over it.
    Binding {
        target: screen.ApplicationWindow.window
        property: "pageMessageInset"
        value: Math.max(0, screen.height - (body.y + transport.y)) + 8
        when: screen.ApplicationWindow.window !== null && screen.StackView.status === StackView.Active && screen.has
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: AppColors.primaryDark }
            GradientStop { position: 0.55; color: AppColors.background }
            GradientStop { position: 1; color: AppColors.background }
        }
    }

    RowLayout {
        id: bar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8
        IconButton {
            objectName: "nowPlayingClose"
            contentItem: Icon { name: "keyboard_arrow_down"; size: 30; color: AppColors.text }
            tip: MusicTexts.closeTip
            onClicked: screen.close()
        }
        Column {
            Layout.fillWidth: true
            visible: screen.has
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: MusicTexts.nowPlaying
                font.pixelSize: 12
                color: AppColors.muted
            }
            Label {
                objectName: "queuePosition"
                anchors.horizontalCenter: parent.horizontalCenter
                text: MusicFormat.persianDigits(String(App.player.queueIndex + 1)) + MusicTexts.positionOf
                      + MusicFormat.persianDigits(String(App.player.queueLength))
                font.pixelSize: 13
            }
        }
        IconButton {
            visible: screen.has
            iconName: "more_vert"
            tip: MusicTexts.optionsTip
            onClicked: actions.openFor(screen.song)
        }
    }

    Label {
        objectName: "nothingPlaying"
        anchors.centerIn: parent
        visible: !screen.has
        text: MusicTexts.nothingPlaying
        color: AppColors.muted
    }

    ColumnLayout {
        id: body
        visible: screen.has
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 720)
        spacing: 0
        readonly property real art: {
            const cap = 0.45 * height
            return cap < 160 ? 160 : Math.max(160, Math.min(width - 64, cap))
        }

        Item { Layout.fillHeight: true }
        SongArtwork {
            id: artwork
            objectName: "nowPlayingArt"
            Layout.alignment: Qt.AlignHCenter
            song: screen.song
            size: body.art
            radiusSize: 24
            glow: true
            // Hidden while its picture flies in from the mini player.
            opacity: flyer.landing ? 0 : 1
            scale: App.player.playing ? 1.0 : 0.88
            Behavior on scale {
                enabled: !Motion.reduced
                NumberAnimation { duration: 350; easing.type: Easing.OutBack }
            }
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "nowPlayingTitle"
                    Layout.fillWidth: true
                    text: screen.song.title || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    font.pixelSize: 20
                    font.weight: Font.Bold
                }
                Label {
                    objectName: "nowPlayingArtist"
                    Layout.fillWidth: true
                    text: screen.song.artistName || MusicTexts.unknownArtist
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    color: AppColors.primaryLight
                    TapHandler {
                        onTapped: screen.ApplicationWindow.window.pushPageAt(Qt.resolvedUrl("../music/SongGroupScreen.qml"),
                                      { kind: "artist", key: parent.text, title: parent.text })
                    }
                    FocusTarget {
                        name: parent.text
                        radius: 6
                        onActivated: screen.ApplicationWindow.window.pushPageAt(Qt.resolvedUrl("../music/SongGroupScreen.qml"),
                                      { kind: "artist", key: parent.text, title: parent.text })
                    }
                }
            }
            IconButton {
                objectName: "nowPlayingLike"
                contentItem: Item {
                    implicitWidth: 30
                    implicitHeight: 30
                    Icon {
                        id: heart
                        objectName: "nowPlayingHeart"
                        anchors.centerIn: parent
                        readonly property bool liked: screen.liked
                        name: "favorite"; size: 30; filled: liked
                        color: liked ? AppColors.danger : AppColors.muted
                        // The new heart springs past its size and settles.
                        onLikedChanged: if (!Motion.reduced) spring.restart()
                        NumberAnimation { id: spring; target: heart; property: "scale"; from: 0.3; to: 1; duration: 250; easing.type: Easing.OutElastic }
                    }
                }
                tip: screen.liked ? MusicTexts.unlikeTip : MusicTexts.likeTip
                onClicked: App.musicLibrary.toggleLike(screen.song)
            }
        }
        Item { implicitHeight: 12 }
        SeekBar {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
        }
        Item { implicitHeight: 8 }
        PlayerButtons {
            id: transport
            objectName: "nowPlayingButtons"
            Layout.fillWidth: true
        }
        Item { implicitHeight: 16 }
        RowLayout {
            Layout.fillWidth: true
            component SmallAction: ToolButton {
                property string iconName
                property string label
                property bool active
                property bool filledIcon
                Layout.fillWidth: true
                contentItem: Column {
                    spacing: 2
                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: parent.parent.iconName
                        filled: parent.parent.filledIcon
                        color: parent.parent.active ? AppColors.accent : AppColors.muted
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: parent.parent.label
                        font.pixelSize: 12
                        color: parent.parent.active ? AppColors.accent : AppColors.muted
                    }
                }
            }
            SmallAction {
                objectName: "sleepAction"
                readonly property bool sleepOn: !isNaN(App.player.sleepAt.getTime()) || App.player.sleepAfterSong
                iconName: "bedtime"
                filledIcon: sleepOn
                active: sleepOn
                label: MusicTexts.sleepTimer
                onClicked: sleepSheet.openNow()
            }
            SmallAction {
                objectName: "speedAction"
                iconName: "speed"
                active: App.player.speed !== 1.0
                label: MusicFormat.speedLabel(App.player.speed)
                onClicked: speedSheet.openNow()
            }
            SmallAction {
                objectName: "queueAction"
                iconName: "queue_music"
                label: MusicTexts.queueTitle
                onClicked: queueSheet.openNow()
            }
        }
        Item { implicitHeight: 12 }
    }

    SongActions { id: actions }

    // The artwork on its way between the mini player and this screen, above every page.
    SongArtwork {
        id: flyer
        objectName: "artworkFlyer"
        property bool landing: false
        property real toRadius: 24
        parent: Overlay.overlay
        visible: flight.running
        song: screen.song
        radiusSize: 8
        z: 1000
        // From one window rectangle to another; `landing` hides the large artwork until it arrives.
        function fly(from, to, radiusTo, arriving) {
            landing = arriving
            x = from.x; y = from.y; size = from.width
            radiusSize = arriving ? 8 : 24
            flight.toX = to.x; flight.toY = to.y; flight.toSize = to.width; toRadius = radiusTo
            flight.restart()
        }
        ParallelAnimation {
            id: flight
            property real toX
            property real toY
            property real toSize
            NumberAnimation { target: flyer; property: "x"; to: flight.toX; duration: 350; easing.type: Easing.OutCubic }
            NumberAnimation { target: flyer; property: "y"; to: flight.toY; duration: 350; easing.type: Easing.OutCubic }
            NumberAnimation { target: flyer; property: "size"; to: flight.toSize; duration: 350; easing.type: Easing.OutCubic }
            NumberAnimation { target: flyer; property: "radiusSize"; to: flyer.toRadius; duration: 350 }
            onFinished: flyer.landing = false
        }
    }

    component SheetRow: ItemDelegate {
        id: sheetRow
        property string iconName
        property color iconColor: AppColors.muted
        property color textColor: AppColors.text
        property bool marked: false
        Layout.fillWidth: true
        implicitHeight: 48
        contentItem: RowLayout {
            spacing: 16
            Icon { visible: sheetRow.iconName.length > 0; name: sheetRow.iconName; color: sheetRow.iconColor }
            Label {
                Layout.fillWidth: true
                text: sheetRow.text
                horizontalAlignment: Text.AlignLeft
                color: sheetRow.textColor
            }
            Icon { visible: sheetRow.marked; name: "check"; color: AppColors.accent }
        }
    }

    BottomSheet {
        id: speedSheet
        objectName: "speedSheet"
        heading: MusicTexts.playbackSpeed
        // The speed as the sheet opened.
        property real shown: 1.0
        function openNow() { shown = App.player.speed; open() }
        ColumnLayout {
            width: parent.width
            spacing: 0
            Label { Layout.bottomMargin: 8; text: MusicTexts.playbackSpeed; font.pixelSize: 16; font.weight: Font.Bold }
            Repeater {
                model: [0.75, 1.0, 1.25, 1.5, 2.0]
                SheetRow {
                    required property real modelData
                    required property int index
                    objectName: "speedRow_" + index
                    text: MusicFormat.speedLabel(modelData)
                    marked: Math.abs(speedSheet.shown - modelData) < 1e-9
                    onClicked: { App.player.setSpeed(modelData); speedSheet.close() }
                }
            }
        }
    }

    BottomSheet {
        id: sleepSheet
        objectName: "sleepSheet"
        heading: MusicTexts.sleepTimer
        // What was set as the sheet opened.
        property bool afterSong: false
        property bool timerSet: false
        function openNow() {
            afterSong = App.player.sleepAfterSong
            timerSet = afterSong || !isNaN(App.player.sleepAt.getTime())
            open()
        }
        Flickable {
            width: parent.width
            implicitHeight: Math.min(sleepColumn.implicitHeight, screen.height * 0.8)
            height: implicitHeight
            contentHeight: sleepColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ColumnLayout {
                id: sleepColumn
                width: parent.width
                spacing: 0
                Label { text: MusicTexts.sleepTimer; font.pixelSize: 16; font.weight: Font.Bold }
                Label {
                    Layout.topMargin: 4
                    Layout.bottomMargin: 8
                    text: MusicTexts.sleepNote
                    font.pixelSize: 12
                    color: AppColors.muted
                }
                Repeater {
                    model: [5, 15, 30, 45, 60, 90]
                    SheetRow {
                        required property int modelData
                        objectName: "sleepMinutes_" + modelData
                        iconName: "bedtime"
                        text: MusicFormat.persianDigits(String(modelData)) + MusicTexts.minutes
                        onClicked: { App.player.setSleepTimerMinutes(modelData); sleepSheet.close() }
                    }
                }
                SheetRow {
                    objectName: "sleepEndOfSong"
                    iconName: "music_off"
                    text: MusicTexts.endOfSong
                    marked: sleepSheet.afterSong
                    onClicked: { App.player.sleepAfterThisSong(); sleepSheet.close() }
                }
                SheetRow {
                    objectName: "sleepOff"
                    visible: sleepSheet.timerSet
                    iconName: "timer_off"
                    iconColor: AppColors.danger
                    textColor: AppColors.danger
                    text: MusicTexts.timerOff
                    onClicked: { App.player.cancelSleepTimer(); sleepSheet.close() }
                }
            }
        }
    }

    BottomSheet {
        id: queueSheet
        objectName: "queueSheet"
        heading: MusicTexts.queueTitle
        function openNow() {
            open()
            queueList.currentIndex = App.player.queueIndex
            queueList.positionViewAtIndex(Math.max(0, App.player.queueIndex), ListView.Contain)
            queueList.forceActiveFocus()
        }
        QueueList {
            id: queueList
            // Filled as the sheet opens, not with now playing.
            active: queueSheet.visible
            width: parent.width
            height: screen.height * 0.8
        }
    }
}
