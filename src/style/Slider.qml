import QtQuick
import QtQuick.Templates as T
import Vorela

// A slider in the accent on a `border` track, framed as every control while the keyboard is in use.
T.Slider {
    id: control
    // What a screen reader reads as the slider's range (its value is `value`).
    readonly property real minimumValue: from
    readonly property real maximumValue: to
    Accessible.description: enabled ? "" : KeyboardFocus.disabledText

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitHandleWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitHandleHeight + topPadding + bottomPadding)
    padding: 6

    handle: Rectangle {
        x: control.leftPadding + (control.horizontal ? control.visualPosition * (control.availableWidth - width)
                                                     : (control.availableWidth - width) / 2)
        y: control.topPadding + (control.horizontal ? (control.availableHeight - height) / 2
                                                    : control.visualPosition * (control.availableHeight - height))
        implicitWidth: 18
        implicitHeight: 18
        radius: 9
        color: control.enabled ? AppColors.accent : AppColors.muted3
        border.width: control.visualFocus || (control.activeFocus && KeyboardFocus.shown) ? 2 : 0
        border.color: AppColors.primaryPale
    }

    background: Rectangle {
        x: control.leftPadding + (control.horizontal ? 0 : (control.availableWidth - width) / 2)
        y: control.topPadding + (control.horizontal ? (control.availableHeight - height) / 2 : 0)
        implicitWidth: control.horizontal ? 200 : 4
        implicitHeight: control.horizontal ? 4 : 200
        width: control.horizontal ? control.availableWidth : implicitWidth
        height: control.horizontal ? implicitHeight : control.availableHeight
        radius: 2
        color: AppColors.border
        scale: control.horizontal && control.mirrored ? -1 : 1
        Rectangle {
            y: control.horizontal ? 0 : control.visualPosition * parent.height
            width: control.horizontal ? control.position * parent.width : 4
            height: control.horizontal ? 4 : control.position * parent.height
            radius: 2
            color: control.enabled ? AppColors.accent : AppColors.muted3
        }
    }

    FocusFrame {
        radius: 8
    }
}
