import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl
import Vorela

// The multi-line field of the same look as TextField.
T.TextArea {
    id: control

    implicitWidth: Math.max(contentWidth + leftPadding + rightPadding,
                            implicitBackgroundWidth + leftInset + rightInset,
                            placeholder.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(contentHeight + topPadding + bottomPadding,
                             implicitBackgroundHeight + topInset + bottomInset,
                             placeholder.implicitHeight + topPadding + bottomPadding)

    padding: 14
    color: enabled ? AppColors.text : AppColors.muted2
    selectionColor: AppColors.accent
    selectedTextColor: "black"
    placeholderTextColor: AppColors.muted2
    horizontalAlignment: TextEdit.AlignLeft
    // A screen names a field by the label it stands under; until then the hint says what it asks for.
    Accessible.name: placeholderText
    // Tab and Shift+Tab leave the field, as from every other control of a form (a tab character has no use in
    // the app's texts).
    Keys.onTabPressed: (event) => event.accepted = KeyboardFocus.step(control, true)
    Keys.onBacktabPressed: (event) => event.accepted = KeyboardFocus.step(control, false)

    cursorDelegate: Rectangle {
        width: 2
        color: AppColors.accent
        visible: control.activeFocus && !control.readOnly && control.selectionStart === control.selectionEnd
    }

    PlaceholderText {
        id: placeholder
        x: control.leftPadding
        y: control.topPadding
        width: control.width - (control.leftPadding + control.rightPadding)
        height: control.height - (control.topPadding + control.bottomPadding)
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        horizontalAlignment: control.effectiveHorizontalAlignment
        elide: Text.ElideRight
        renderType: control.renderType
        visible: !control.length && !control.preeditText
    }

    background: Rectangle {
        objectName: "fieldBackground"
        implicitWidth: 200
        implicitHeight: 52
        radius: 12
        color: AppColors.surfaceRaised
        border.width: control.activeFocus ? 1.4 : 1
        border.color: control.activeFocus ? AppColors.accent : AppColors.border
    }
}
