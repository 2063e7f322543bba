import QtQuick
import QtQuick.Layouts

// One row of option tiles sharing its width equally, `gap` apart.
RowLayout {
    property real gap: 8
    property real rowHeight: 64
    spacing: gap
    implicitHeight: rowHeight
    Layout.fillWidth: true
    Layout.preferredHeight: rowHeight
}
