import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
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
    readonly property var look: StatusStyles.styles[info.status || "none"] || StatusStyles.styles.none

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

    FocusFrame {
        radius: 8
    }

    Icon {
        visible: cell.empty
        anchors.centerIn: parent
        name: "add_circle"
        size: 28
        color: AppColors.accent
        opacity: cell.selected ? 0.95 : 0.5
    }

    Rectangle {
        visible: !cell.empty
        anchors.fill: parent
        anchors.margins: 4
        radius: 8
        color: Qt.rgba(cell.look.bg.r, cell.look.bg.g, cell.look.bg.b, 0.9)
        border.color: cell.look.color

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 5
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 3
                Icon {
                    Layout.alignment: Qt.AlignTop
                    name: cell.look.icon
                    filled: cell.look.filled
                    size: 14
                    color: cell.look.color
                }
                Label {
                    objectName: "cellTitle"
                    Layout.fillWidth: true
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
            }
            Item { Layout.fillHeight: true }
            CheckBoxes {
                Layout.alignment: Qt.AlignHCenter
                count: cell.info.total || 1
                ticked: cell.info.checks || 0
                status: cell.info.status || "none"
                size: 12
                interactive: false
            }
            Item { Layout.fillHeight: true }
            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                Icon {
                    visible: (cell.info.reminder || "") !== ""
                    name: cell.info.reminder === "alarm" ? "alarm" : "notifications"
                    size: 13
                    color: AppColors.primaryLight
                }
                Item {
                    visible: (cell.info.reminder || "") !== ""
                    implicitWidth: 2
                }
                Label {
                    text: cell.info.time || ""
                    textFormat: Text.PlainText
                    color: AppColors.primaryLight
                    font.pixelSize: 10
                }
                Item { Layout.fillWidth: true }
                Label {
                    objectName: "cellTally"
                    text: cell.info.tally || ""
                    textFormat: Text.PlainText
                    color: AppColors.primaryLight
                    font.pixelSize: 10
                    font.bold: true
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
