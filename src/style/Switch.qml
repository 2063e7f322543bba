import QtQuick
import QtQuick.Templates as T
import Vorela

// A switch: an accent thumb on a primaryDark track when on, a muted thumb on surfaceRaised when off; the
// track's outline in `border`.
T.Switch {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    spacing: 8
    padding: 8

    indicator: Rectangle {
        objectName: "switchTrack"
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 46
        implicitHeight: 26
        radius: 13
        color: control.checked ? AppColors.primaryDark : AppColors.surfaceRaised
        border.width: 1
        border.color: AppColors.border
        Behavior on color { ColorAnimation { duration: 150 } }
        Rectangle {
            objectName: "switchThumb"
            readonly property real travel: parent.width - width - 8
            // The thumb sits at the end when on: the right, or the left when mirrored.
            x: 4 + (control.visualPosition * travel)
            anchors.verticalCenter: parent.verticalCenter
            width: control.checked ? 18 : 14
            height: width
            radius: width / 2
            color: control.checked ? AppColors.accent : AppColors.muted
            Behavior on x { enabled: !control.down; NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        }
    }

    contentItem: Text {
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        font: control.font
        color: control.enabled ? AppColors.text : AppColors.muted2
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
