import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl
import Vorela

// A filled field: surfaceRaised, radius 12, a `border` line that turns to a 1.4 accent line with focus. The hint
// is in muted2. An empty field's caret and hint stand at its start: explicit left alignment is mirrored in a
// right-to-left layout, while a field laid out left to right (phone, code, amounts) turns mirroring off.
// A `danger` field draws its focus line (and caret) in the danger colour.
T.TextField {
    id: control
    property bool danger: false
    readonly property color tone: danger ? AppColors.danger : AppColors.accent

    implicitWidth: implicitBackgroundWidth + leftInset + rightInset
                   || Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding,
                             placeholder.implicitHeight + topPadding + bottomPadding)

    padding: 14
    color: enabled ? AppColors.text : AppColors.muted2
    selectionColor: tone
    selectedTextColor: "black"
    placeholderTextColor: AppColors.muted2
    verticalAlignment: TextInput.AlignVCenter
    horizontalAlignment: TextInput.AlignLeft
    // A screen names a field by the label it stands under; until then the hint says what it asks for.
    Accessible.name: placeholderText

    cursorDelegate: Rectangle {
        width: 2
        color: control.tone
        visible: control.activeFocus && !control.readOnly && control.selectionStart === control.selectionEnd
        SequentialAnimation on opacity {
            running: control.activeFocus
            loops: Animation.Infinite
            NumberAnimation { to: 0; duration: 0 }
            PauseAnimation { duration: 500 }
            NumberAnimation { to: 1; duration: 0 }
            PauseAnimation { duration: 500 }
        }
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
        verticalAlignment: control.verticalAlignment
        horizontalAlignment: control.effectiveHorizontalAlignment
        elide: Text.ElideRight
        renderType: control.renderType
        visible: !control.length && !control.preeditText
                 && (!control.activeFocus || control.horizontalAlignment !== Qt.AlignHCenter)
    }

    background: Rectangle {
        objectName: "fieldBackground"
        implicitWidth: 200
        implicitHeight: 52
        radius: 12
        color: AppColors.surfaceRaised
        border.width: control.activeFocus ? 1.4 : 1
        border.color: control.activeFocus ? control.tone : AppColors.border
    }
}
