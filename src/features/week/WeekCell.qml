import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// One cell of the week grid: an add mark when empty, otherwise its first task in that day's status colours,
// with its checklist, reminder mark and start time, and the tick count (one task) or how many more it holds.
// A stop of the Tab chain: Enter or Space opens it as a tap does, and it says its day, column and task count.
Rectangle {
    id: cell
    // {columnId, count, selected, taskId, title, status, checks, total, reminder, time, tally}
    property var info: ({})
    signal tapped()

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
    // Up and Down move to the day above and below in the column, as Shift+Tab and Tab.
    Keys.onUpPressed: (event) => event.accepted = KeyboardFocus.step(cell, false)
    Keys.onDownPressed: (event) => event.accepted = KeyboardFocus.step(cell, true)
    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter && event.key !== Qt.Key_Space)
            return
        event.accepted = true
        cell.tapped()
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
