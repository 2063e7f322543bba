import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The stopwatch of a task's day as a rounded pill: the running clock (highlighted), the time spent, or an
// invitation to start. `chip` comes from the tile's presenter; a chip with no action cannot be tapped.
AbstractButton {
    id: pill
    property var chip: ({})
    readonly property color tint: chip.color || AppColors.muted
    readonly property bool highlightedPill: chip.highlighted === true

    enabled: (chip.action || "").length > 0
    focusPolicy: enabled ? Qt.StrongFocus : Qt.NoFocus
    implicitHeight: Math.max(32, row.implicitHeight + 8)
    implicitWidth: row.implicitWidth + 20
    Accessible.role: enabled ? Accessible.Button : Accessible.StaticText
    Accessible.name: chip.accessibleName || ""
    // Enter chooses it; Ctrl+Enter is left to the page (it saves the editor).
    Keys.onReturnPressed: (event) => { event.accepted = !(event.modifiers & Qt.ControlModifier); if (event.accepted) clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = !(event.modifiers & Qt.ControlModifier); if (event.accepted) clicked() }

    background: Rectangle {
        radius: 20
        color: pill.highlightedPill ? AppColors.progressBg : "transparent"
        border.width: pill.visualFocus ? 2 : 1
        border.color: pill.highlightedPill ? pill.tint : Qt.rgba(pill.tint.r, pill.tint.g, pill.tint.b, 0.6)
    }
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 4
            Icon {
                name: pill.chip.icon || "timer"
                filled: pill.chip.filled === true
                size: 16
                color: pill.tint
            }
            Label {
                objectName: "chipText"
                text: pill.chip.text || ""
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.bold: true
                color: pill.highlightedPill ? AppColors.progressText : pill.tint
                Accessible.ignored: true
            }
            Icon {
                visible: (pill.chip.trailingIcon || "").length > 0
                Layout.leftMargin: -2
                name: pill.chip.trailingIcon || ""
                filled: true
                size: 18
                color: pill.tint
            }
        }
    }
}
