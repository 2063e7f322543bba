import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// Stand-in: replaced by TaskTile at merge.
// One task on one day: its status colours, a done tick, the title, start time and checklist count; a tap
// opens the task editor. `done` is emitted when the tick turns the day done.
Rectangle {
    id: row
    property string taskId
    property string title
    property string status: "none"
    property string startTime
    property bool pinned: false
    property int checks: 0
    property int checklistTotal: 1
    property string checksText
    property string day // date key
    property PlannerActions actions
    signal done()

    readonly property var look: statusLook.of(status)
    StatusLookStandIn { id: statusLook }

    objectName: "taskRow_" + taskId
    implicitHeight: 56
    radius: 14
    color: look.bg
    border.color: Qt.rgba(look.color.r, look.color.g, look.color.b, 0.5)

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: ApplicationWindow.window.openTaskEditor(row.taskId, row.day, "")
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8
        ToolButton {
            objectName: "doneTick"
            Accessible.name: row.title
            contentItem: Icon {
                name: row.look.icon
                filled: row.look.filled
                size: 24
                color: row.look.color
            }
            onClicked: {
                if (row.actions && row.actions.toggleDone(row.taskId, row.day))
                    row.done()
            }
        }
        Label {
            Layout.fillWidth: true
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: row.look.textColor
            font.bold: true
        }
        Icon {
            visible: row.pinned
            name: "push_pin"
            size: 16
            color: AppColors.primaryLight
        }
        Label {
            visible: row.checklistTotal > 1
            text: row.checksText
            textFormat: Text.PlainText
            color: AppColors.primaryLight
            font.pixelSize: 12
        }
        Label {
            visible: row.startTime.length > 0
            text: row.startTime
            textFormat: Text.PlainText
            color: AppColors.primaryLight
            font.pixelSize: 12
        }
    }
}
