import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// The bottom sheet of one cell of the week grid: the tasks of that day in that column, followed by the button
// that adds a task there. Its list follows the planner, so a task that leaves the cell leaves the sheet.
Drawer {
    id: sheet
    property alias cellModel: cellTasks
    property bool hiddenUnderPage: false
    heading: cellTasks.title

    function openCell(dayKey, columnId) {
        cellTasks.dayKey = dayKey
        cellTasks.columnId = columnId
        open()
    }

    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 0
    height: Math.min(content.implicitHeight + content.anchors.topMargin + content.anchors.bottomMargin,
                     (parent ? parent.height : 0) * 0.8)
    Material.background: AppColors.panel
    enter: Transition { NumberAnimation { property: "position"; to: 1.0; duration: 260; easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { property: "position"; to: 0.0; duration: 200; easing.type: Easing.InCubic } }

    background: Rectangle {
        color: AppColors.panel
        radius: 22
        // Square bottom corners.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
        Rectangle {
            // The drag handle.
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            width: 32
            height: 4
            radius: 2
            color: AppColors.muted3
        }
    }

    CellTasksModel {
        id: cellTasks
        objectName: "cellTasks"
        planner: App.planner
    }

    // What the sheet shows is made the first time it opens (a week screen is made with its sheet), then kept.
    KeptLoader {
        id: content
        // The sheet lives in the window's overlay, outside the mirrored content.
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        anchors.fill: parent
        anchors.topMargin: 28
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 16
        wanted: sheet.visible
        sourceComponent: ColumnLayout {
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Rectangle {
                    implicitWidth: 42
                    implicitHeight: 42
                    radius: 12
                    color: AppColors.primaryDark
                    Icon {
                        anchors.centerIn: parent
                        name: "schedule"
                        size: 22
                        color: AppColors.primaryPale
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "cellTitle"
                        Layout.fillWidth: true
                        text: cellTasks.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: AppColors.text
                        font.pixelSize: 15
                        font.bold: true
                    }
                    Label {
                        objectName: "cellSubtitle"
                        Layout.fillWidth: true
                        text: cellTasks.subtitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: AppColors.primaryLight
                        font.pixelSize: 13
                    }
                }
            }
            Item { implicitHeight: 14 }

            PlainListView {
                id: tasks
                objectName: "cellTaskList"
                visible: cellTasks.count > 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: contentHeight
                clip: true
                spacing: 8
                boundsBehavior: Flickable.StopAtBounds
                model: cellTasks
                // No confetti here: the sheet's tiles give no done callback.
                delegate: TaskTile {
                    required taskId
                    objectName: "taskRow_" + taskId
                    width: tasks.width
                    dayKey: cellTasks.dayKey
                }
            }
            ColumnLayout {
                objectName: "emptyCell"
                visible: cellTasks.count === 0
                Layout.fillWidth: true
                Layout.topMargin: 20
                Layout.bottomMargin: 20
                spacing: 8
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "event_available"
                    size: 40
                    color: AppColors.muted3
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: cellTasks.texts.empty
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppColors.muted
                }
            }
            Item { implicitHeight: 14 }
            Button {
                objectName: "addToCell"
                Layout.fillWidth: true
                highlighted: true
                Material.accent: AppColors.accent
                Accessible.name: cellTasks.texts.add
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    Icon {
                        name: "add_circle"
                        size: 20
                        color: "black"
                    }
                    Label {
                        text: cellTasks.texts.add
                        textFormat: Text.PlainText
                        color: "black"
                        font.bold: true
                    }
                    Item { Layout.fillWidth: true }
                }
                onClicked: ApplicationWindow.window.openTaskEditor("", cellTasks.dayKey, cellTasks.editorColumnId)
            }
        }
    }
}
