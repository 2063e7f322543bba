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

    function close() {
        const w = ApplicationWindow.window
        if (w)
            w.popPage()
    }
    StackView.onActivated: forceActiveFocus()
    Keys.onEscapePressed: close()
    Keys.onBackPressed: close()
    Keys.onSpacePressed: App.player.togglePlay()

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
            tip: "بستن"
            onClicked: screen.close()
        }
        Column {
            Layout.fillWidth: true
            visible: screen.has
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "در حال پخش"
                font.pixelSize: 12
                color: AppColors.muted
            }
            Label {
                objectName: "queuePosition"
                anchors.horizontalCenter: parent.horizontalCenter
                text: MusicFormat.persianDigits(String(App.player.queueIndex + 1)) + " از "
                      + MusicFormat.persianDigits(String(App.player.queueLength))
                font.pixelSize: 13
            }
        }
        IconButton {
            visible: screen.has
            iconName: "more_vert"
            tip: "گزینه‌ها"
            onClicked: actions.openFor(screen.song)
        }
    }

    Label {
        objectName: "nothingPlaying"
        anchors.centerIn: parent
        visible: !screen.has
        text: "آهنگی در حال پخش نیست"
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
            Layout.alignment: Qt.AlignHCenter
            song: screen.song
            size: body.art
            radiusSize: 24
            scale: App.player.playing ? 1.0 : 0.88
            Behavior on scale { NumberAnimation { duration: 350; easing.type: Easing.OutBack } }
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
                    Layout.fillWidth: true
                    text: screen.song.artistName || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    color: AppColors.primaryLight
                }
            }
            IconButton {
                objectName: "nowPlayingLike"
                contentItem: Icon {
                    name: "favorite"; size: 30; filled: screen.liked
                    color: screen.liked ? AppColors.danger : AppColors.muted
                }
                tip: screen.liked ? "حذف از علاقه‌مندی‌ها" : "افزودن به علاقه‌مندی‌ها"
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
        PlayerButtons { Layout.fillWidth: true }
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
                label: "تایمر خواب"
                onClicked: sleepSheet.open()
            }
            SmallAction {
                objectName: "speedAction"
                iconName: "speed"
                active: App.player.speed !== 1.0
                label: MusicFormat.speedLabel(App.player.speed)
                onClicked: speedSheet.open()
            }
            SmallAction {
                objectName: "queueAction"
                iconName: "queue_music"
                label: "صف پخش"
                onClicked: queueSheet.open()
            }
        }
        Item { implicitHeight: 12 }
    }

    SongActions { id: actions }

    BottomSheet {
        id: speedSheet
        objectName: "speedSheet"
        Column {
            width: parent.width
            Label { text: "سرعت پخش"; font.pixelSize: 16; font.weight: Font.Bold }
            Repeater {
                model: [0.75, 1.0, 1.25, 1.5, 2.0]
                ItemDelegate {
                    required property real modelData
                    width: parent.width
                    text: MusicFormat.speedLabel(modelData)
                    icon.name: ""
                    Icon {
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        visible: Math.abs(App.player.speed - parent.modelData) < 1e-9
                        name: "check"
                        color: AppColors.accent
                    }
                    onClicked: { App.player.setSpeed(modelData); speedSheet.close() }
                }
            }
        }
    }

    BottomSheet {
        id: sleepSheet
        objectName: "sleepSheet"
        Column {
            width: parent.width
            Label { text: "تایمر خواب"; font.pixelSize: 16; font.weight: Font.Bold }
            Label { text: "موسیقی آرام کم می‌شود و می‌ایستد 🌙"; font.pixelSize: 12; color: AppColors.muted }
            Repeater {
                model: [15, 30, 45, 60, 90]
                ItemDelegate {
                    required property int modelData
                    width: parent.width
                    text: MusicFormat.persianDigits(String(modelData)) + " دقیقه"
                    onClicked: { App.player.setSleepTimerMinutes(modelData); sleepSheet.close() }
                }
            }
            ItemDelegate {
                width: parent.width
                text: "پایان همین آهنگ"
                onClicked: { App.player.sleepAfterThisSong(); sleepSheet.close() }
            }
            ItemDelegate {
                width: parent.width
                text: "خاموش کردن تایمر"
                onClicked: { App.player.cancelSleepTimer(); sleepSheet.close() }
            }
        }
    }

    BottomSheet {
        id: queueSheet
        objectName: "queueSheet"
        Column {
            width: parent.width
            Label { text: "صف پخش"; font.pixelSize: 16; font.weight: Font.Bold }
            ListView {
                id: queueList
                objectName: "queueList"
                width: parent.width
                height: Math.min(contentHeight, screen.height * 0.6)
                clip: true
                model: SongListModel { id: queueModel; songs: App.player.queueSongs }
                delegate: ItemDelegate {
                    id: row
                    required property var song
                    required property int index
                    width: ListView.view.width
                    readonly property bool current: index === App.player.queueIndex
                    onClicked: App.player.jumpTo(index)
                    Keys.onDeletePressed: if (!current) App.player.removeFromQueue(index)
                    contentItem: RowLayout {
                        spacing: 10
                        SongArtwork { song: row.song; size: 40; radiusSize: 8 }
                        Label {
                            Layout.fillWidth: true
                            text: row.song.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                            color: row.current ? AppColors.accent : AppColors.text
                            font.weight: row.current ? Font.Bold : Font.Normal
                        }
                        IconButton {
                            visible: !row.current
                            iconName: "close"
                            iconColor: AppColors.muted
                            tip: "حذف از صف"
                            onClicked: App.player.removeFromQueue(row.index)
                        }
                        IconButton {
                            iconName: "arrow_upward"
                            iconColor: AppColors.muted
                            tip: "بالاتر"
                            enabled: row.index > 0
                            onClicked: App.player.moveInQueue(row.index, row.index - 1)
                        }
                    }
                }
            }
        }
    }
}
