import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Vorela

// A tool button of the style, with the project's focus frame while the keyboard is in use.
M.ToolButton {
    id: control

    FocusFrame {
        radius: Math.min(width, height) / 2
    }
}
