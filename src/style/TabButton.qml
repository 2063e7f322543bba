import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Vorela

// A page tab of the style, with the project's focus frame while the keyboard is in use; a screen reader's Press
// chooses it as a click does.
M.TabButton {
    id: control
    Accessible.name: text
    Accessible.onPressAction: KeyboardFocus.press(control)
    Accessible.description: enabled ? "" : KeyboardFocus.disabledText

    FocusFrame {
        radius: 8
    }
}
