import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Vorela
import "spoken_text.js" as SpokenText

// A tool button of the style, with the project's focus frame while the keyboard is in use.
M.ToolButton {
    id: control
    // A button drawn from labels of its own (no text) is called what those labels say.
    Accessible.name: text.length > 0 ? text : KeyboardFocus.assistiveActive ? SpokenText.of(contentItem) : ""
    // A screen reader's or switch's Press is a click, as Space gives.
    Accessible.onPressAction: KeyboardFocus.press(control)
    Accessible.description: enabled ? "" : KeyboardFocus.disabledText

    FocusFrame {
        radius: Math.min(width, height) / 2
    }
}
