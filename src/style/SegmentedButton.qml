import QtQuick
import QtQuick.Templates as T
import Vorela

// A segmented button: one row of choices, exactly one of them selected, in a rounded `border` outline with a
// line between segments. The selected segment is primaryDark with its label and pictogram in primaryPale (a
// tick before them when `checkMark` is on); the others are clear with textSoft. `segments` holds one entry per
// choice: { value, label, icon, objectName }; a segment without its own objectName is named
// `namePrefix + value`. A tap reports `chosen(value)` and leaves `current` to the owner. The segments are one
// stop of the Tab chain (the chosen one, else the first); the arrows move among them in the reading direction
// (Left goes on in a right-to-left row) without choosing, and Space or Enter chooses.
T.Control {
    id: control
    property var segments: []
    property var current
    property bool checkMark: false
    property string namePrefix: "segment_"
    signal chosen(var value)
    // The widest segment's own width: every segment gets as much, so the parts stay equal.
    property real widest: 0

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 0
    font.pixelSize: 14

    contentItem: Item {
        implicitWidth: control.widest * parts.count
        implicitHeight: 40
        Row {
            anchors.fill: parent
            Repeater {
                id: parts
                model: control.segments
                delegate: T.AbstractButton {
                    id: segment
                    required property var modelData
                    required property int index
                    readonly property bool first: index === 0
                    readonly property bool last: index === parts.count - 1
                    readonly property color contentColor: !enabled ? AppColors.muted3
                                                         : checked ? AppColors.primaryPale : AppColors.textSoft
                    objectName: modelData.objectName || (control.namePrefix + modelData.value)
                    width: parts.count > 0 ? control.availableWidth / parts.count : 0
                    height: control.availableHeight
                    implicitHeight: 40
                    implicitWidth: row.implicitWidth + 24
                    onImplicitWidthChanged: control.widest = Math.max(control.widest, implicitWidth)
                    Component.onCompleted: control.widest = Math.max(control.widest, implicitWidth)
                    // Not checkable: only the owner moves the choice, through `current`.
                    checked: control.current === modelData.value
                    // Whether Tab stops here: the segment with the focus, the chosen one, or the first when
                    // none is chosen.
                    readonly property bool tabStop: activeFocus || checked
                                                    || (index === 0 && !control.segments.some(
                                                            (entry) => entry.value === control.current))
                    function stepInGroup(forward) {
                        for (let at = index + (forward ? 1 : -1); at >= 0 && at < parts.count; at += forward ? 1 : -1) {
                            const next = parts.itemAt(at)
                            if (next && next.visible && next.enabled)
                                return KeyboardFocus.focusItem(next)
                        }
                        return false
                    }
                    Keys.onLeftPressed: (event) => event.accepted = stepInGroup(mirrored)
                    Keys.onRightPressed: (event) => event.accepted = stepInGroup(!mirrored)
                    text: modelData.label
                    font: control.font
                    focusPolicy: tabStop ? Qt.StrongFocus : Qt.ClickFocus
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: modelData.label
                    Accessible.checked: checked
                    Accessible.onPressAction: KeyboardFocus.press(segment)
                    Accessible.description: enabled ? "" : KeyboardFocus.disabledText
                    onClicked: control.chosen(modelData.value)

                    contentItem: Item {
                        implicitWidth: row.implicitWidth
                        implicitHeight: row.implicitHeight
                        Row {
                            id: row
                            anchors.centerIn: parent
                            spacing: 6
                            Icon {
                                visible: control.checkMark && segment.checked
                                anchors.verticalCenter: parent.verticalCenter
                                name: "check"
                                size: 18
                                color: segment.contentColor
                            }
                            Icon {
                                visible: (segment.modelData.icon || "").length > 0
                                anchors.verticalCenter: parent.verticalCenter
                                name: segment.modelData.icon || ""
                                size: 18
                                color: segment.contentColor
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: segment.text
                                textFormat: Text.PlainText
                                font: segment.font
                                color: segment.contentColor
                            }
                        }
                    }

                    // Only the outer corners are round: the fill is clipped by the outline's shape below.
                    background: Item {
                        objectName: "segmentBackground"
                        readonly property color color: segment.checked ? AppColors.primaryDark : "transparent"
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: 1
                            radius: segment.first || segment.last ? control.height / 2 : 0
                            color: Qt.tint(parent.color, Qt.rgba(segment.contentColor.r, segment.contentColor.g,
                                                                 segment.contentColor.b,
                                                                 segment.down ? 0.14 : segment.hovered ? 0.07 : 0))
                            // Square the inner side of an end segment.
                            Rectangle {
                                visible: parts.count > 1 && (segment.first || segment.last)
                                width: parent.width / 2
                                height: parent.height
                                x: segment.first !== segment.mirrored ? parent.width - width : 0
                                color: parent.color
                            }
                        }
                        Rectangle {
                            // The line to the next segment, at its end side.
                            visible: !segment.last
                            width: 1
                            height: parent.height
                            x: segment.mirrored ? 0 : parent.width - 1
                            color: AppColors.border
                        }
                        Rectangle {
                            visible: segment.activeFocus && KeyboardFocus.shown
                            anchors.fill: parent
                            anchors.margins: 2
                            radius: 8
                            color: "transparent"
                            border.width: 1.4
                            border.color: AppColors.accent
                        }
                    }
                }
            }
        }
    }

    background: Rectangle {
        objectName: "segmentedOutline"
        implicitHeight: 40
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: AppColors.border
        z: 1
    }
}
