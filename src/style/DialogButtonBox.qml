import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Vorela

// A dialog's button row on the dialog's own background; its standard buttons (Qt's own, in Persian through
// Qt's catalogue) are text buttons in primaryLight, like the flat buttons a dialog declares in it.
M.DialogButtonBox {
    id: control
    // A group of buttons to a screen reader (Qt calls a button box a list of page tabs).
    Accessible.role: Accessible.Grouping
    delegate: Button { flat: true }
    background: Item {
        implicitHeight: 52
    }
}
