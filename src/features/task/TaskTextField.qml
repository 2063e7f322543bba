import QtQuick
import QtQuick.Controls
import Vorela

// A one-line field of the task editor: Ctrl+Enter saves from it as from anywhere on the page.
TextField {
    signal saveRequested()
    selectByMouse: true
    Keys.onPressed: (event) => {
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && (event.modifiers & Qt.ControlModifier)) {
            saveRequested()
            event.accepted = true
        }
    }
}
