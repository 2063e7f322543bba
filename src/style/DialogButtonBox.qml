import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Vorela

// The dialog's button row, on the dialog's own background.
M.DialogButtonBox {
    background: Item {}
}
