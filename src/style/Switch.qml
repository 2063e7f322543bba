import QtQuick
import QtQuick.Templates as T
import Vorela

// A switch: an accent thumb on a primaryDark track when on, a muted thumb on surfaceRaised when off; the
// track's outline in `border`.
T.Switch {
    id: control
    // Called by its label; set here, not left to the control, so that it also holds when assistive technology
    // turns on after the control was made (the control then never hears of its text).
    Accessible.name: text
    // A screen reader's or switch's Press or Toggle is a click, as Space gives; the state is told as it stands.
    Accessible.onPressAction: KeyboardFocus.press(control)
    Accessible.description: enabled ? "" : KeyboardFocus.disabledText
    Accessible.onToggleAction: KeyboardFocus.press(control)
    Accessible.checkable: true
    Accessible.checked: checked

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    spacing: 8
    padding: 8

    indicator: Rectangle {
        id: track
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

    // The label beside the indicator: after it in the reading direction, so left of it when mirrored. Its room
    // is kept by the item around it (Qt 6.4 does not always count a Text's own padding in its implicit width,
    // which let the indicator cover the whole text).
    contentItem: Item {
        readonly property real gap: control.text ? track.width + control.spacing : 0
        implicitWidth: control.text ? label.implicitWidth + gap : 0
        implicitHeight: label.implicitHeight
        Text {
            id: label
            objectName: "controlLabel"
            x: control.mirrored ? 0 : parent.gap
            width: Math.max(0, parent.width - parent.gap)
            height: parent.height
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.enabled ? AppColors.text : AppColors.muted2
            elide: Text.ElideRight
            // At the start of the line (the right, mirrored), whatever the text's own direction.
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
        }
    }

    FocusFrame {
        radius: 8
    }
}
