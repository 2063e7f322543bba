import QtQuick
import QtQuick.Templates as T
import Vorela

// A chip: a label, an optional leading pictogram, on `surfaceRaised` with a `border` line; a `selected` chip
// turns primaryDark with its label and pictogram in primaryPale and, when `checkMark` is on, a primaryPale tick
// before the label. A tap reports `clicked` and leaves `selected` to the owner, so a tap on the chip already
// chosen is reported too.
T.AbstractButton {
    id: control
    property bool selected: false
    property bool checkMark: false
    property string iconName
    readonly property color contentColor: !enabled ? AppColors.muted3
                                         : selected ? AppColors.primaryPale : AppColors.textSoft

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    horizontalPadding: 12
    verticalPadding: 6
    spacing: 6
    font.pixelSize: 13
    focusPolicy: Qt.StrongFocus
    checked: selected
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.checkable: checkMark
    Accessible.checked: selected
    // A screen reader's or switch's Press is a click, as Space gives.
    Accessible.onPressAction: KeyboardFocus.press(control)
    Accessible.description: enabled ? "" : KeyboardFocus.disabledText

    contentItem: Row {
        spacing: control.spacing
        Icon {
            objectName: "chipCheckMark"
            visible: control.checkMark && control.selected
            anchors.verticalCenter: parent.verticalCenter
            name: "check"
            size: 16
            color: AppColors.primaryPale
        }
        Icon {
            visible: control.iconName.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: control.iconName
            size: 16
            color: control.contentColor
        }
        Text {
            objectName: "chipLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.contentColor
        }
    }

    background: Rectangle {
        objectName: "chipBackground"
        implicitHeight: 32
        radius: 8
        readonly property color base: control.selected ? AppColors.primaryDark : AppColors.surfaceRaised
        // Hover and press lay a little of the label's colour over the fill.
        color: Qt.tint(base, Qt.rgba(control.contentColor.r, control.contentColor.g, control.contentColor.b,
                                     control.down ? 0.14 : control.hovered ? 0.07 : 0))
        border.width: control.visualFocus ? 1.4 : 1
        border.color: control.visualFocus ? AppColors.accent : AppColors.border
    }

    FocusFrame {
        radius: 10
    }
}
