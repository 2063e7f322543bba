import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// Shuffle, previous, play/pause, next and repeat, left to right whatever the direction.
RowLayout {
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    spacing: 0

    component Toggle: Column {
        property string iconName
        property bool on
        property string tip
        signal pressed()
        IconButton {
            iconName: parent.iconName
            iconColor: parent.on ? AppColors.accent : AppColors.muted
            tip: parent.tip
            onClicked: parent.pressed()
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 4; height: 4; radius: 2
            color: AppColors.accent
            opacity: parent.on ? 1 : 0
            Behavior on opacity {
                enabled: !Motion.reduced
                NumberAnimation { duration: 200 }
            }
        }
    }

    Item { Layout.fillWidth: true }
    Toggle {
        objectName: "shuffleToggle"
        iconName: "shuffle"
        on: App.player.shuffled
        tip: on ? MusicTexts.shuffleOn : MusicTexts.shuffleOff
        onPressed: App.player.toggleShuffle()
    }
    Item { Layout.fillWidth: true }
    IconButton {
        contentItem: Icon { name: "skip_previous"; size: 40; color: AppColors.text }
        tip: MusicTexts.previousTip
        onClicked: App.player.previous()
    }
    Item { Layout.fillWidth: true }
    RoundButton {
        objectName: "playButton"
        implicitWidth: 72
        implicitHeight: 72
        Material.background: AppColors.accent
        Accessible.name: App.player.playing ? MusicTexts.pauseTip : MusicTexts.playTip
        contentItem: Item {
            Icon {
                id: playIcon
                objectName: "playIcon"
                anchors.centerIn: parent
                readonly property bool playing: App.player.playing
                name: playing ? "pause" : "play_arrow"
                filled: true
                size: 42
                color: "black"
                // The new icon grows in over the old one.
                onPlayingChanged: if (!Motion.reduced) grow.restart()
                NumberAnimation { id: grow; target: playIcon; property: "scale"; from: 0.4; to: 1; duration: 200; easing.type: Easing.OutCubic }
            }
        }
        onClicked: App.player.togglePlay()
    }
    Item { Layout.fillWidth: true }
    IconButton {
        contentItem: Icon { name: "skip_next"; size: 40; color: AppColors.text }
        tip: MusicTexts.nextTip
        onClicked: App.player.next()
    }
    Item { Layout.fillWidth: true }
    Toggle {
        objectName: "repeatToggle"
        iconName: App.player.repeat === "one" ? "repeat_one" : "repeat"
        on: App.player.repeat !== "off"
        tip: App.player.repeat === "off" ? MusicTexts.repeatOff : (App.player.repeat === "all" ? MusicTexts.repeatAll : MusicTexts.repeatOne)
        onPressed: App.player.cycleRepeat()
    }
    Item { Layout.fillWidth: true }
}
