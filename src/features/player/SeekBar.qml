import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The position slider with the elapsed and total times under it, left to right whatever the direction. While
// dragged it shows the drag; letting go seeks there.
ColumnLayout {
    id: bar
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    readonly property real length: App.player.durationMs
    spacing: 0

    Slider {
        id: slider
        objectName: "seekSlider"
        Accessible.name: MusicTexts.seekPosition
        Layout.fillWidth: true
        from: 0
        to: 1
        enabled: bar.length > 0
        // Follows the position except while the thumb is held; a plain binding would be dropped for good by the
        // first drag, and the bar would stop moving.
        Binding on value {
            when: !slider.pressed
            value: bar.length > 0 ? Math.max(0, Math.min(1, App.player.positionMs / bar.length)) : 0
        }
        onPressedChanged: {
            if (!pressed && bar.length > 0)
                App.player.seekTo(Math.round(bar.length * value))
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        Label {
            objectName: "seekElapsed"
            text: MusicFormat.formatDuration(slider.pressed ? bar.length * slider.value : App.player.positionMs)
            font.pixelSize: 12
            color: AppColors.muted
        }
        Item { Layout.fillWidth: true }
        Label {
            objectName: "seekTotal"
            text: MusicFormat.formatDuration(bar.length)
            font.pixelSize: 12
            color: AppColors.muted
        }
    }
}
