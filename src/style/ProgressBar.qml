import QtQuick
import QtQuick.Templates as T
import Vorela

// A linear progress indicator: the accent on a `border` track; indeterminate, a segment runs along it.
T.ProgressBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    contentItem: Item {
        implicitWidth: 200
        implicitHeight: 4
        clip: true
        Rectangle {
            objectName: "progressValue"
            readonly property real run: control.indeterminate ? control.availableWidth * 0.35 : control.visualPosition * parent.width
            width: run
            height: parent.height
            radius: 2
            color: AppColors.accent
            x: control.indeterminate ? 0 : (control.mirrored ? parent.width - width : 0)
            NumberAnimation on x {
                running: control.indeterminate && control.visible
                from: -control.availableWidth * 0.35
                to: control.availableWidth
                duration: 1200
                loops: Animation.Infinite
            }
        }
    }

    background: Rectangle {
        objectName: "progressTrack"
        implicitWidth: 200
        implicitHeight: 4
        y: (control.height - height) / 2
        height: 4
        radius: 2
        color: AppColors.border
    }
}
