import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// The today tab: one day of the current space with its progress card and tasks (pinned ones first), stepping
// between days, a refresh (pulling the list down, the refresh button or F5) that syncs, and confetti when a
// task turns done.
FocusScope {
    id: screen
    signal openProgress()
    property alias model: todayModel
    property alias actions: plannerActions

    TodayModel {
        id: todayModel
        objectName: "todayModel"
        planner: App.planner
        userName: App.session.name
    }
    PlannerActions {
        id: plannerActions
        planner: App.planner
    }
    Shortcut {
        sequence: "F5"
        enabled: screen.visible
        onActivated: plannerActions.refresh()
    }

    ConfettiRain {
        id: confetti
        objectName: "todayConfetti"
        anchors.fill: parent

        ListView {
            id: list
            objectName: "todayList"
            anchors.fill: parent
            readonly property real side: 16
            topMargin: 8
            bottomMargin: 100
            clip: true
            model: todayModel
            reuseItems: false
            boundsBehavior: Flickable.DragAndOvershootBounds
            // Pulling the list well past its top refreshes, as the button does.
            onDragEnded: {
                if (contentY < -topMargin - 72)
                    plannerActions.refresh()
            }

            header: Column {
                x: list.side
                width: list.width - 2 * list.side
                spacing: 0
                RowLayout {
                    width: parent.width
                    spacing: 4
                    TodayHeaderStandIn {
                        Layout.fillWidth: true
                        title: todayModel.title
                        subtitle: todayModel.subtitle
                        showToday: !todayModel.isToday
                        texts: todayModel.texts
                        leading: avatar
                        onPrevious: todayModel.previousDay()
                        onNext: todayModel.nextDay()
                        onBackToToday: todayModel.goToday()
                    }
                    Item {
                        implicitWidth: 40
                        implicitHeight: 40
                        IconButton {
                            objectName: "refreshButton"
                            anchors.fill: parent
                            visible: !plannerActions.refreshing
                            iconName: "refresh"
                            iconColor: AppColors.accent
                            tip: todayModel.texts.refresh
                            onClicked: plannerActions.refresh()
                        }
                        BusyIndicator {
                            objectName: "refreshIndicator"
                            anchors.fill: parent
                            visible: plannerActions.refreshing
                            running: plannerActions.refreshing
                            Material.accent: AppColors.accent
                        }
                    }
                }
                Item { width: 1; height: 12 }
                TodayProgressCard {
                    objectName: "progressCard"
                    visible: todayModel.taskCount > 0
                    width: parent.width
                    countText: todayModel.countText
                    percentText: todayModel.percentText
                    percent: todayModel.percent
                    stageLine: todayModel.stageLine
                    onTapped: screen.openProgress()
                }
                Item { width: 1; height: 12 }
            }

            delegate: Item {
                id: entry
                required property string kind
                required property string label
                required property string taskId
                required property string title
                required property string status
                required property string startTime
                required property bool pinned
                required property int checks
                required property int checklistTotal
                required property string checksText
                x: list.side
                width: list.width - 2 * list.side
                height: kind === "task" ? row.implicitHeight + 10 : group.implicitHeight

                TodayGroupLabel {
                    id: group
                    visible: entry.kind !== "task"
                    width: parent.width
                    icon: entry.kind === "pinnedLabel" ? "push_pin" : "list"
                    text: entry.label
                }
                TaskRowStandIn {
                    id: row
                    visible: entry.kind === "task"
                    width: parent.width
                    taskId: entry.taskId
                    title: entry.title
                    status: entry.status
                    startTime: entry.startTime
                    pinned: entry.pinned
                    checks: entry.checks
                    checklistTotal: entry.checklistTotal
                    checksText: entry.checksText
                    day: todayModel.shownDayKey
                    actions: plannerActions
                    onDone: confetti.celebrate()
                }
            }

            footer: TodayEmptyDay {
                objectName: "emptyDay"
                x: list.side
                width: list.width - 2 * list.side
                visible: todayModel.taskCount === 0
                height: visible ? implicitHeight : 0
                study: todayModel.study
                title: todayModel.emptyTitle
                hint: todayModel.emptyHint
            }
        }
    }

    Component {
        id: avatar
        // The profile picture comes with the profile screen; until then the name's first letter.
        Rectangle {
            objectName: "avatar"
            implicitWidth: 48
            implicitHeight: 48
            radius: 24
            color: AppColors.primaryDark
            Accessible.role: Accessible.Button
            Accessible.name: todayModel.texts.avatar
            Label {
                anchors.centerIn: parent
                text: todayModel.userName.length > 0 ? todayModel.userName.charAt(0) : "🌿"
                textFormat: Text.PlainText
                color: AppColors.primaryPale
                font.pixelSize: 20
                font.bold: true
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    const window = ApplicationWindow.window
                    if (window && window.openProfileEditor)
                        window.openProfileEditor()
                }
            }
        }
    }

    PlannerFab {
        objectName: "newTaskButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        label: todayModel.newTaskLabel
        onClicked: ApplicationWindow.window.openTaskEditor("", todayModel.shownDayKey, "")
    }
}
