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
            Behavior on opacity { NumberAnimation { duration: 200 } }
        }
    }

    Item { Layout.fillWidth: true }
    Toggle {
        objectName: "shuffleToggle"
        iconName: "shuffle"
        on: App.player.shuffled
        tip: on ? "پخش تصادفی: روشن" : "پخش تصادفی: خاموش"
        onPressed: App.player.toggleShuffle()
    }
    Item { Layout.fillWidth: true }
    IconButton {
        contentItem: Icon { name: "skip_previous"; size: 40; color: AppColors.text }
        tip: "قبلی"
        onClicked: App.player.previous()
    }
    Item { Layout.fillWidth: true }
    RoundButton {
        objectName: "playButton"
        implicitWidth: 72
        implicitHeight: 72
        Material.background: AppColors.accent
        Accessible.name: App.player.playing ? "مکث" : "پخش"
        contentItem: Icon { name: App.player.playing ? "pause" : "play_arrow"; filled: true; size: 42; color: "black" }
        onClicked: App.player.togglePlay()
    }
    Item { Layout.fillWidth: true }
    IconButton {
        contentItem: Icon { name: "skip_next"; size: 40; color: AppColors.text }
        tip: "بعدی"
        onClicked: App.player.next()
    }
    Item { Layout.fillWidth: true }
    Toggle {
        objectName: "repeatToggle"
        iconName: App.player.repeat === "one" ? "repeat_one" : "repeat"
        on: App.player.repeat !== "off"
        tip: App.player.repeat === "off" ? "تکرار: خاموش" : (App.player.repeat === "all" ? "تکرار: همه" : "تکرار: همین آهنگ")
        onPressed: App.player.cycleRepeat()
    }
    Item { Layout.fillWidth: true }
}
