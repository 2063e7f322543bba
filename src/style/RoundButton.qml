import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Vorela

// A round button of the style, with the project's focus frame while the keyboard is in use; a screen reader's
// Press is a click, as Space gives.
M.RoundButton {
    id: control
    Accessible.onPressAction: KeyboardFocus.press(control)
    Accessible.description: enabled ? "" : KeyboardFocus.disabledText

    FocusFrame {
        radius: Math.min(width, height) / 2
    }
}
