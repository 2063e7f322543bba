import QtQuick
import QtQuick.Templates as T
import Vorela

// A check box: the accent with a black tick when checked, a muted2 line of 1.4 when not. A `danger` box is
// ticked in the danger colour, with a white tick.
T.CheckBox {
    id: control
    property bool danger: false
    // Called by its label; set here, not left to the control, so that it also holds when assistive technology
    // turns on after the control was made (the control then never hears of its text).
    Accessible.name: text
    // A screen reader's or switch's Press or Toggle is a click, as Space gives; the state is told as it stands.
    Accessible.onPressAction: KeyboardFocus.press(control)
    Accessible.description: enabled ? "" : KeyboardFocus.disabledText
    Accessible.onToggleAction: KeyboardFocus.press(control)
    Accessible.checkable: true
    Accessible.checked: checked

    // How the label takes a width narrower than its text: one elided line, or Text.Wrap for more lines.
    property int wrapMode: Text.NoWrap

    // A box without a label is as wide as its indicator, so that what stands beside it does not cover it.
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding,
                            implicitIndicatorWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    spacing: 8
    padding: 8

    indicator: Rectangle {
        id: box
        objectName: "checkIndicator"
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 20
        implicitHeight: 20
        radius: 4
        readonly property bool on: control.checkState !== Qt.Unchecked
        color: on ? (control.enabled ? (control.danger ? AppColors.danger : AppColors.accent) : AppColors.muted3)
                  : "transparent"
        border.width: on ? 0 : 1.4
        border.color: AppColors.muted2
        Behavior on color { ColorAnimation { duration: 120 } }
        Text {
            objectName: "checkMark"
            anchors.centerIn: parent
            visible: parent.on
            text: control.checkState === Qt.PartiallyChecked ? "remove" : "check"
            font.family: "Material Icons"
            font.pixelSize: 16
            color: control.danger ? "white" : "black"
        }
    }

    // The label beside the indicator: after it in the reading direction, so left of it when mirrored. Its room
    // is kept by the item around it (Qt 6.4 does not always count a Text's own padding in its implicit width,
    // which let the indicator cover the whole text).
    contentItem: Item {
        readonly property real gap: control.text ? box.width + control.spacing : 0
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
            wrapMode: control.wrapMode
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
