import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The one-line player strip: a thin progress line, the song, play/pause, next and close. Nothing (zero height)
// without a song; a tap opens now playing.
Rectangle {
    id: strip
    objectName: "miniPlayer"
    readonly property bool shown: App.player.hasSong
    implicitHeight: shown ? 64 : 0
    height: implicitHeight
    visible: shown
    color: AppColors.surfaceRaised

    function openNowPlaying() {
        const w = ApplicationWindow.window
        if (w && w.pushWholeWindow)
            w.pushWholeWindow(Qt.resolvedUrl("NowPlayingScreen.qml"),
                              { flightFrom: miniArt.mapToItem(null, 0, 0, miniArt.width, miniArt.height) })
    }

    TapHandler {
        onTapped: strip.openNowPlaying()
    }
    FocusTarget {
        objectName: "miniOpen"
        z: 0
        name: App.player.current.title || ""
        radius: 0
        onActivated: strip.openNowPlaying()
    }

    // Always left to right: it grows with the song.
    Rectangle {
        id: progressTrack
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 2
        color: AppColors.border
        Rectangle {
            objectName: "miniProgress"
            anchors.left: parent.left
            height: parent.height
            color: AppColors.accent
            width: App.player.durationMs > 0
                   ? parent.width * Math.max(0, Math.min(1, App.player.positionMs / App.player.durationMs)) : 0
        }
    }
    RowLayout {
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.leftMargin: 8
        anchors.rightMargin: 12
        spacing: 12
        SongArtwork { id: miniArt; song: App.player.current; size: 42; radiusSize: 8 }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                objectName: "miniTitle"
                Layout.fillWidth: true
                text: App.player.current.title || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 14
                font.weight: Font.Bold
            }
            Label {
                Layout.fillWidth: true
                text: App.player.current.artistName || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 12
                color: AppColors.muted
            }
        }
        IconButton {
            objectName: "miniPlayPause"
            contentItem: Icon { name: App.player.playing ? "pause" : "play_arrow"; filled: true; size: 32; color: AppColors.accent }
            tip: App.player.playing ? MusicTexts.pauseTip : MusicTexts.playTip
            onClicked: App.player.togglePlay()
        }
        IconButton {
            iconName: "skip_next"
            tip: MusicTexts.nextTip
            onClicked: App.player.next()
        }
        IconButton {
            objectName: "miniClose"
            iconName: "close"
            iconColor: AppColors.muted
            tip: MusicTexts.closePlayerTip
            onClicked: App.player.stop(true)
        }
    }
}
