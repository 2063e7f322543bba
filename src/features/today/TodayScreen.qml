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

        PlainListView {
            id: list
            objectName: "todayList"
            anchors.fill: parent
            readonly property real side: 16
            topMargin: 8
            bottomMargin: 100
            clip: true
            model: todayModel
            reuseItems: false
            // The tiles take Up and Down themselves; the list's own would move the focus onto no control.
            keyNavigationEnabled: false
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
                    DayHeader {
                        Layout.fillWidth: true
                        title: todayModel.title
                        subtitle: todayModel.subtitle
                        showToday: !todayModel.isToday
                        leading: avatar
                        onPrevious: todayModel.previousDay()
                        onNext: todayModel.nextDay()
                        onToday: todayModel.goToday()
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
                        // Made with the first refresh, then kept.
                        KeptLoader {
                            objectName: "refreshIndicator"
                            anchors.fill: parent
                            visible: plannerActions.refreshing
                            wanted: plannerActions.refreshing
                            sourceComponent: BusyIndicator {
                                running: plannerActions.refreshing
                                Material.accent: AppColors.accent
                            }
                        }
                    }
                }
                Item { width: 1; height: 12 }
                // The card (and its tree) is made with the first day that has tasks, then kept.
                KeptLoader {
                    objectName: "progressCard"
                    visible: todayModel.taskCount > 0
                    width: parent.width
                    wanted: todayModel.taskCount > 0
                    sourceComponent: TodayProgressCard {
                        countText: todayModel.countText
                        percentText: todayModel.percentText
                        percent: todayModel.percent
                        stageLine: todayModel.stageLine
                        onTapped: screen.openProgress()
                    }
                }
                Item { width: 1; height: 12 }
            }

            delegate: Item {
                id: entry
                required property string kind
                required property string label
                required property string taskId
                x: list.side
                width: list.width - 2 * list.side
                height: kind === "task" ? tileLoader.height + 10 : group.height

                // A row is either a group heading or a task: only its own part is made.
                Loader {
                    id: group
                    active: entry.kind !== "task"
                    width: parent.width
                    sourceComponent: TodayGroupLabel {
                        icon: entry.kind === "pinnedLabel" ? "push_pin" : "list"
                        text: entry.label
                    }
                }
                // By address: a day without tasks compiles nothing of the tile.
                Loader {
                    id: tileLoader
                    width: parent.width
                    Component.onCompleted: {
                        if (entry.kind === "task")
                            setSource(Qt.resolvedUrl("../task/TaskTile.qml"),
                                      { objectName: "taskRow_" + entry.taskId, taskId: entry.taskId,
                                        dayKey: todayModel.shownDayKey })
                    }
                    onLoaded: {
                        item.taskId = Qt.binding(() => entry.taskId)
                        item.objectName = Qt.binding(() => "taskRow_" + entry.taskId)
                        item.dayKey = Qt.binding(() => todayModel.shownDayKey)
                        item.done.connect(confetti.celebrate)
                    }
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
        UserAvatar {
            objectName: "avatar"
            radius: 24
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    const window = ApplicationWindow.window
                    if (window && window.openProfileEditor)
                        window.openProfileEditor()
                }
            }
            FocusTarget {
                objectName: "avatarTarget"
                name: todayModel.texts.avatar
                radius: width / 2
                onActivated: {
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
