import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Vorela

// A tool button of the style, with the project's focus frame while the keyboard is in use.
M.ToolButton {
    id: control
    // A button drawn from labels of its own (no text) is called what those labels say.
    Accessible.name: text.length > 0 ? text : KeyboardFocus.assistiveActive ? spokenText(contentItem) : ""
    // A screen reader's or switch's Press is a click, as Space gives.
    Accessible.onPressAction: KeyboardFocus.press(control)
    Accessible.description: enabled ? "" : KeyboardFocus.disabledText

    // The visible texts at or below `item`, in their order, joined by a comma; pictograms are left out.
    function spokenText(item) {
        const parts = []
        const walk = (node) => {
            if (!node || !node.visible)
                return
            if (typeof node.text === "string" && node.text.length > 0 && node.font !== undefined
                    && !node.font.family.startsWith("Material Icons"))
                parts.push(node.text)
            for (let i = 0; i < node.children.length; ++i)
                walk(node.children[i])
        }
        walk(item)
        return parts.join("، ")
    }

    FocusFrame {
        radius: Math.min(width, height) / 2
    }
}
