import QtQuick
import QtQuick.Controls
import Vorela

// One cell of the week grid: an add mark when empty, otherwise its first task in that day's status colours,
// with its checklist, reminder mark and start time, and the tick count (one task) or how many more it holds.
// A stop of the Tab chain: Enter or Space opens it as a tap does, and it says its day, column and task count.
// The arrows ask the table for the cell next to it: Up and Down a day, the arrow of the reading direction a
// column on (Left in a right-to-left table), Home and End the row's ends.
Rectangle {
    id: cell
    // {columnId, count, selected, taskId, title, status, checks, total, reminder, time, tally}
    property var info: ({})
    property bool rightToLeft: true
    signal tapped()
    // `days` down the column (up when negative), `ahead` columns on in reading order (back when negative).
    signal stepped(int days, int ahead)
    signal endReached(bool last)

    readonly property bool selected: info.selected === true
    readonly property bool empty: !(info.count > 0)
    // The status styles of the current palette, by status name: the table hands every cell the one it read, as
    // reading them makes all four.
    property var styles: StatusStyles.styles
    readonly property var look: styles[info.status || "none"] || styles.none

    height: 100
    color: selected ? Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.08) : "transparent"
    border.width: selected ? 1.4 : 0.5
    border.color: selected ? AppColors.accent : AppColors.border
    Accessible.role: Accessible.Button
    Accessible.name: info.spoken || ""
    Accessible.focusable: true
    Accessible.onPressAction: cell.tapped()
    activeFocusOnTab: true
    Keys.onPressed: (event) => {
        if ((event.modifiers & ~Qt.KeypadModifier) !== Qt.NoModifier)
            return
        const forward = cell.rightToLeft ? Qt.Key_Left : Qt.Key_Right
        const backward = cell.rightToLeft ? Qt.Key_Right : Qt.Key_Left
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Space:
            cell.tapped()
            break
        case Qt.Key_Up:
            cell.stepped(-1, 0)
            break
        case Qt.Key_Down:
            cell.stepped(1, 0)
            break
        case forward:
            cell.stepped(0, 1)
            break
        case backward:
            cell.stepped(0, -1)
            break
        case Qt.Key_Home:
            cell.endReached(false)
            break
        case Qt.Key_End:
            cell.endReached(true)
            break
        default:
            return
        }
        // At the table's edge the focus stays where it is.
        event.accepted = true
    }

    // The focus frame is made when the cell takes the focus (in the same frame), not for every cell shown.
    Loader {
        anchors.fill: parent
        z: 100
        active: cell.activeFocus
        sourceComponent: FocusFrame {
            control: cell
            anchors.fill: parent
            radius: 8
        }
    }

    // Only the face the cell shows is made: the add mark in an empty cell, the first task's tile in one that holds
    // a task. The loader takes its item's size; each face places itself in the cell.
    Loader {
        id: face
        sourceComponent: cell.empty ? addFace : taskFace
    }
    Component {
        id: addFace
        Icon {
            objectName: "addMark"
            // Where centring anchors put it (an even size: no half pixel to take).
            x: (cell.width - width) / 2
            y: (cell.height - height) / 2
            name: "add_circle"
            size: 28
            color: AppColors.accent
            opacity: cell.selected ? 0.95 : 0.5
        }
    }

    Component {
        id: taskFace
        // The first task, placed by hand rather than by layouts and with plain texts rather than labels (a week
        // shows some sixty cells at once, and those were much of what a cell cost to make), where the layouts put
        // them: the title row at the top, the reminder and time row at the bottom, and the tick boxes halfway
        // between.
        Rectangle {
            x: 4
            y: 4
            width: cell.width - 8
            height: cell.height - 8
            radius: 8
            color: Qt.rgba(cell.look.bg.r, cell.look.bg.g, cell.look.bg.b, 0.9)
            border.color: cell.look.color

            Item {
                id: content
                anchors.fill: parent
                anchors.margins: 5
                // Whole pixels, rounded up as a layout rounds its items' sizes.
                readonly property real titleHeight: Math.ceil(Math.max(statusIcon.height, title.implicitHeight))
                readonly property real footHeight: Math.ceil(Math.max(reminder.height, time.implicitHeight,
                                                                      tally.implicitHeight))
                // The space the title, the boxes and the foot leave (with 2 px on each side of the two gaps), shared
                // above and below the boxes.
                readonly property real gap: Math.max(0, (height - 4 * 2 - titleHeight - checks.rowHeight - footHeight) / 2)

                Icon {
                    id: statusIcon
                    anchors.left: parent.left
                    y: 0
                    name: cell.empty ? "" : cell.look.icon
                    filled: cell.look.filled
                    size: 14
                    color: cell.look.color
                }
                Text {
                    id: title
                    objectName: "cellTitle"
                    anchors.left: statusIcon.right
                    anchors.leftMargin: 3
                    anchors.right: parent.right
                    y: 0
                    text: cell.info.title || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    lineHeight: 1.25
                    color: cell.look.textColor
                    font.pixelSize: 11
                    font.bold: true
                }
                WeekCellChecks {
                    id: checks
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: content.titleHeight + 2 + content.gap + 2
                    // No box for a task without a checklist.
                    count: cell.info.total || 0
                    ticked: cell.info.checks || 0
                    tint: cell.look.checkColor
                }
                Item {
                    id: foot
                    width: parent.width
                    height: content.footHeight
                    y: checks.y + checks.rowHeight + 2 + content.gap + 2
                    Icon {
                        id: reminder
                        objectName: "reminderMark"
                        visible: (cell.info.reminder || "") !== ""
                        anchors.left: parent.left
                        y: Math.round((parent.height - height) / 2)
                        name: visible ? (cell.info.reminder === "alarm" ? "alarm" : "notifications") : ""
                        size: 13
                        color: AppColors.primaryLight
                    }
                    Text {
                        id: time
                        anchors.left: reminder.visible ? reminder.right : parent.left
                        anchors.leftMargin: reminder.visible ? 2 : 0
                        width: Math.ceil(implicitWidth)
                        text: cell.info.time || ""
                        textFormat: Text.PlainText
                        color: AppColors.primaryLight
                        font.pixelSize: 10
                    }
                    Text {
                        id: tally
                        objectName: "cellTally"
                        anchors.right: parent.right
                        width: Math.ceil(implicitWidth)
                        text: cell.info.tally || ""
                        textFormat: Text.PlainText
                        color: AppColors.primaryLight
                        font.pixelSize: 10
                        font.bold: true
                    }
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: cell.tapped()
    }
}
