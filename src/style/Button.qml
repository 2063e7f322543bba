import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl
import Vorela
import "spoken_text.js" as SpokenText

// Three kinds of button: `highlighted` is the filled one (the accent, black bold text), `flat` the text button
// (primaryLight), and a plain button the outlined one (an accent line, primaryLight bold text); radius 12.
// A `danger` button takes the danger colour in place of the accent: filled with white text, or its line and text.
T.Button {
    id: control
    property bool danger: false
    readonly property color tone: danger ? AppColors.danger : AppColors.accent
    readonly property bool filled: highlighted && !flat
    readonly property bool outlined: !highlighted && !flat
    readonly property color contentColor: !enabled ? AppColors.muted3
                                          : filled ? (danger ? "white" : "black")
                                          : danger ? AppColors.danger : AppColors.primaryLight

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    horizontalPadding: flat ? 12 : 20
    verticalPadding: flat ? 8 : 14
    spacing: 8
    font.bold: !flat
    icon.width: 20
    icon.height: 20
    icon.color: contentColor
    // A button drawn from labels of its own (no text) is called what those labels say.
    Accessible.name: text.length > 0 ? text : KeyboardFocus.assistiveActive ? SpokenText.of(contentItem) : ""
    // A screen reader's or switch's Press is a click, as Space gives.
    Accessible.onPressAction: KeyboardFocus.press(control)
    Accessible.description: enabled ? "" : KeyboardFocus.disabledText

    contentItem: IconLabel {
        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        icon: control.icon
        text: control.text
        font: control.font
        color: control.contentColor
    }

    background: Rectangle {
        objectName: "buttonBackground"
        implicitWidth: 64
        implicitHeight: control.flat ? 40 : 48
        radius: 12
        readonly property color wash: Qt.rgba(control.tone.r, control.tone.g, control.tone.b,
                                              control.down ? 0.18 : control.hovered ? 0.08 : 0)
        color: control.filled ? (control.enabled ? (control.down ? Qt.darker(control.tone, 1.1) : control.tone)
                                                 : AppColors.border)
                              : wash
        border.width: control.outlined ? 1 : (control.visualFocus ? 1.4 : 0)
        border.color: control.outlined && !control.enabled ? AppColors.border
                      : control.visualFocus && control.filled ? AppColors.primaryPale : control.tone
    }

    // Over whatever background a screen gives the button.
    FocusFrame {}
}
