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
