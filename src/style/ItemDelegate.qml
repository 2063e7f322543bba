import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Vorela
import "spoken_text.js" as SpokenText

// A list row: the style's row, made a control of the keyboard too. Tab stops at it and Up and Down step to the
// previous and next stop, Space and Enter press it, the focus frame shows on it. Its accessible name is its text
// or, for a row drawn from labels of its own, what those labels say.
M.ItemDelegate {
    id: control
    focusPolicy: Qt.StrongFocus
    Accessible.name: text.length > 0 ? text : KeyboardFocus.assistiveActive ? SpokenText.of(contentItem) : ""
    // A screen reader's or switch's Press is a click, as Space gives.
    Accessible.onPressAction: KeyboardFocus.press(control)
    Accessible.description: enabled ? "" : KeyboardFocus.disabledText

    // From row to row, past the buttons a row holds.
    Keys.onUpPressed: (event) => event.accepted = KeyboardFocus.stepRow(control, false)
    Keys.onDownPressed: (event) => event.accepted = KeyboardFocus.stepRow(control, true)

    // The style's background as it is, but for when its ripple is made: at rest the ripple shows nothing, yet its
    // first drawing makes its hover circle, as wide as the row's diagonal, and under the software renderer that is
    // an image of that size (about 4.5 MB for a full-width row, with every row made). It is made at the first
    // hover, press or focus, which is when it begins to show anything, and then kept.
    background: Rectangle {
        implicitHeight: control.Material.delegateHeight

        color: control.highlighted ? control.Material.listHighlightColor : "transparent"

        Loader {
            readonly property bool needed: control.down || control.visualFocus || control.hovered || control.pressed
            width: parent.width
            height: parent.height
            active: false
            onNeededChanged: if (needed) active = true
            sourceComponent: Ripple {
                clip: visible
                pressed: control.pressed
                anchor: control
                active: enabled && (control.down || control.visualFocus || control.hovered)
                color: control.Material.rippleColor
            }
        }
    }

    FocusFrame {
        radius: 10
    }
}
