import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Vorela

// A dialog on `surface` with a `border` line, at most 480 wide, over a dim that follows the palette (dark over
// both palettes, so stacked dialogs darken the page further instead of washing it out).
M.Dialog {
    id: control
    readonly property real maxWidth: 480
    // A screen reader meets the popup as a dialog called by its heading.
    property string heading: title
    Binding {
        target: control.contentItem && control.contentItem.parent ? control.contentItem.parent.Accessible : null
        property: "name"
        value: control.heading
    }

    // A wider width, given or implicit, is brought down to the cap.
    onWidthChanged: if (width > maxWidth) width = maxWidth

    M.Material.elevation: 0
    // Modal for the keyboard too: opened, it takes the focus (Tab then stays inside) and hands it to its first
    // control unless one of its own asked for it; closed, the focus goes back where it was.
    focus: true
    onOpened: KeyboardFocus.enter(contentItem)
    M.Material.background: AppColors.surface

    background: Rectangle {
        objectName: "dialogBackground"
        radius: 16
        color: AppColors.surface
        border.color: AppColors.border
    }

    header: T.Label {
        objectName: "dialogHeading"
        text: control.title
        visible: control.title
        elide: Text.ElideRight
        padding: 24
        bottomPadding: 0
        font.bold: true
        font.pixelSize: 16
        color: AppColors.text
    }

    // Standard buttons land in the project's button row, as text buttons.
    footer: DialogButtonBox {
        visible: count > 0
    }

    T.Overlay.modal: Rectangle {
        color: AppColors.dim
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
    T.Overlay.modeless: Rectangle {
        color: AppColors.dim
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
}
