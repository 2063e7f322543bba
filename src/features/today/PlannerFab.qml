import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// The extended floating button of the planner's screens: a plus and a bold label on the accent colour. Ctrl+N
// presses it while its screen is shown, as its tooltip and its description for a screen reader say.
Button {
    id: fab
    property string label
    readonly property string shortcutHint: TaskTexts.saveShortcut + DisplayText.isolated("Ctrl+N")

    implicitHeight: 52
    leftPadding: 18
    rightPadding: 20
    background: Rectangle {
        radius: 16
        color: fab.down ? Qt.darker(AppColors.accent, 1.15) : fab.hovered ? Qt.lighter(AppColors.accent, 1.08)
                                                                      : AppColors.accent
        // A soft shadow under the button.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            radius: parent.radius
            color: Qt.rgba(0, 0, 0, 0.25)
        }
    }
    Accessible.name: label
    Accessible.description: shortcutHint
    ToolTip.visible: hovered
    ToolTip.text: shortcutHint
    ToolTip.delay: 500

    Shortcut {
        sequence: "Ctrl+N"
        enabled: fab.visible && fab.enabled
        onActivated: fab.clicked()
    }

    contentItem: RowLayout {
        spacing: 8
        Icon {
            name: "add"
            size: 22
            color: "black"
        }
        Label {
            text: fab.label
            textFormat: Text.PlainText
            color: "black"
            font.bold: true
        }
    }
}
