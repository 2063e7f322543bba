import QtQuick
import Vorela

// The stopwatch of a task's day as a rounded pill: the running clock (highlighted), the time spent, or an
// invitation to start. `chip` comes from the tile's presenter; a chip with no action cannot be tapped. A plain
// item rather than a control: a day's list draws many of these. Tab reaches a tappable chip; Space or Enter
// taps it.
Rectangle {
    id: pill
    property var chip: ({})
    readonly property color tint: chip.color || AppColors.muted
    readonly property bool highlightedPill: chip.highlighted === true
    readonly property bool tappable: (chip.action || "").length > 0
    signal clicked()

    implicitHeight: Math.max(32, row.implicitHeight + 8)
    implicitWidth: row.implicitWidth + 20
    width: implicitWidth
    height: implicitHeight
    radius: 20
    color: highlightedPill ? AppColors.progressBg : "transparent"
    border.width: 1
    border.color: highlightedPill ? tint : Qt.rgba(tint.r, tint.g, tint.b, 0.6)

    activeFocusOnTab: tappable
    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: chip.accessibleName || ""
    Accessible.onPressAction: if (tappable) clicked()
    Keys.onSpacePressed: if (tappable) clicked()
    Keys.onReturnPressed: (event) => { event.accepted = tappable && !(event.modifiers & Qt.ControlModifier); if (event.accepted) clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = tappable && !(event.modifiers & Qt.ControlModifier); if (event.accepted) clicked() }

    FocusFrame {
        radius: pill.radius
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: pill.chip.icon || "timer"
            filled: pill.chip.filled === true
            size: 16
            color: pill.tint
        }
        Text {
            objectName: "chipText"
            anchors.verticalCenter: parent.verticalCenter
            text: pill.chip.text || ""
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.bold: true
            color: pill.highlightedPill ? AppColors.progressText : pill.tint
            Accessible.ignored: true
        }
        Icon {
            visible: (pill.chip.trailingIcon || "").length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: pill.chip.trailingIcon || ""
            filled: true
            size: 18
            color: pill.tint
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: pill.tappable
        cursorShape: Qt.PointingHandCursor
        onClicked: pill.clicked()
    }
}
