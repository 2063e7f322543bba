import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// One task on one day: its time, title, column and reminder marks, the day's status in colour, the checklist
// boxes, the stopwatch chip and the menu. A tap (or Enter) opens the editor; the menu button (or the menu key,
// Shift+F10) opens the menu. `done` tells that an action here turned the day done. The tile is a stop of the Tab
// chain of its own, before its tick boxes, stopwatch and menu button (an item, not a focus scope: a scope would hand
// Tab on to whichever of them had the focus last).
//
//     TaskTile { taskId: ...; dayKey: "2025-03-21"; onDone: confetti.celebrate() }
Item {
    id: tile
    property string taskId
    property string dayKey
    property alias presenter: state
    signal done()

    readonly property var style: state.style
    implicitHeight: card.implicitHeight
    implicitWidth: 360
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: DisplayText.isolated(state.title) + "، " + (state.style.label || "")
    Accessible.onPressAction: openEditor()

    function openEditor() {
        const window = ApplicationWindow.window
        if (window && window.showTaskEditor)
            window.showTaskEditor(tile.taskId, tile.dayKey)
    }
    // The menu is made when first opened: a day's list holds many tiles.
    property TaskTileMenu menu: null
    function openMenu() {
        if (!menu)
            menu = menuComponent.createObject(menuButton, { presenter: state })
        menu.x = 0
        menu.y = menuButton.height
        menu.open()
    }
    function choose(choice) {
        switch (choice) {
        case "startTimer":
            state.startTimer()
            break
        case "stopTimer":
            stop()
            break
        case "resetTimer":
            state.resetTimer()
            break
        case "pin": {
            const message = state.togglePin()
            if (message.length > 0)
                Messages.showMessage(message)
            break
        }
        default:
            state.chooseStatus(choice)
        }
    }
    // Stops the stopwatch and tells how long it ran, with "done" offered unless the day is done already. The
    // action works on the task by its id, whatever became of this tile meanwhile.
    function stop() {
        const answer = state.stopTimer()
        if (!answer.message)
            return
        if (answer.offerDone) {
            const id = tile.taskId
            const day = tile.dayKey
            Messages.showActionMessage(answer.message, TaskTexts.markDoneAction, () => App.planner.markDone(id, day))
        } else {
            Messages.showMessage(answer.message, 6000)
        }
    }

    Keys.onReturnPressed: openEditor()
    Keys.onEnterPressed: openEditor()
    Keys.onSpacePressed: openEditor()
    // Up and Down step through the day's list, as Shift+Tab and Tab.
    Keys.onUpPressed: (event) => event.accepted = KeyboardFocus.step(tile, false)
    Keys.onDownPressed: (event) => event.accepted = KeyboardFocus.step(tile, true)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
            openMenu()
            event.accepted = true
        }
    }

    TaskTilePresenter {
        id: state
        planner: App.planner
        taskId: tile.taskId
        dayKey: tile.dayKey
        onDone: tile.done()
    }

    Rectangle {
        id: card
        objectName: "taskTileCard"
        anchors.fill: parent
        implicitHeight: content.implicitHeight + 24
        radius: 14
        color: Qt.rgba(tile.style.bg.r, tile.style.bg.g, tile.style.bg.b, 0.85)
        border.color: state.borderColor
        border.width: state.borderWidth

        FocusFrame {
            control: tile
            anchors.fill: card
            radius: 14
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: tile.openEditor()
        }

        RowLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12

            ColumnLayout {
                objectName: "timeColumn"
                Layout.preferredWidth: 48
                Layout.alignment: Qt.AlignTop
                spacing: 0
                Text {
                    objectName: "tileStart"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: state.startText
                    textFormat: Text.PlainText
                    font.bold: true
                    color: AppColors.primaryPale
                }
                Text {
                    visible: state.endText.length > 0
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: state.endText
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: "#6B7280"
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Icon {
                        visible: state.pinned
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 3
                        name: "push_pin"
                        filled: true
                        size: 16
                        color: AppColors.primaryLight
                        Accessible.ignored: false
                        Accessible.role: Accessible.Graphic
                        Accessible.name: TaskTexts.pinnedMark
                    }
                    Text {
                        objectName: "tileTitle"
                        Layout.fillWidth: true
                        text: state.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 4
                        elide: Text.ElideRight
                        font.pixelSize: 15
                        font.bold: true
                        color: tile.style.textColor
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    spacing: 0
                    visible: state.columnTitle.length > 0 || state.reminderIcon.length > 0 || state.earlyBell || state.repeats
                    Text {
                        visible: state.columnTitle.length > 0
                        // As wide as its text, cut only when the marks would not fit beside it.
                        Layout.maximumWidth: Math.max(0, parent.width - 72)
                        text: state.columnTitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 12
                        color: AppColors.muted
                    }
                    Icon {
                        visible: state.reminderIcon.length > 0
                        Layout.leftMargin: 6
                        name: state.reminderIcon
                        size: 14
                        color: AppColors.primaryLight
                    }
                    Icon {
                        visible: state.earlyBell
                        Layout.leftMargin: 4
                        name: "notifications_active"
                        size: 14
                        color: AppColors.primaryLight
                    }
                    Icon {
                        visible: state.repeats
                        Layout.leftMargin: 4
                        name: "repeat"
                        size: 14
                        color: AppColors.muted
                    }
                    Item { Layout.fillWidth: true }
                }
                Flow {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    spacing: 8
                    Item {
                        width: boxes.width
                        height: Math.max(32, boxes.height)
                        CheckBoxes {
                            id: boxes
                            objectName: "tileCheckBoxes"
                            anchors.verticalCenter: parent.verticalCenter
                            count: state.checklistTotal
                            ticked: state.checks
                            status: state.status
                            size: 18
                            onTapped: (index) => state.tapCheck(index)
                        }
                    }
                    StopwatchChip {
                        objectName: "stopwatchChip"
                        visible: state.showChip
                        chip: state.chip
                        onClicked: {
                            if (state.chip.action === "stop")
                                tile.stop()
                            else if (state.chip.action === "start")
                                state.startTimer()
                        }
                    }
                }
            }

            ToolButton {
                id: menuButton
                objectName: "tileMenuButton"
                Layout.alignment: Qt.AlignTop
                Accessible.name: TaskTexts.menuTooltip
                ToolTip.visible: hovered
                ToolTip.text: TaskTexts.menuTooltip
                onClicked: tile.openMenu()
                contentItem: Icon {
                    name: tile.style.icon || ""
                    filled: tile.style.filled === true
                    size: 26
                    color: tile.style.color || AppColors.muted
                }
            }
        }
    }

    Component {
        id: menuComponent
        TaskTileMenu {
            onChosen: (choice) => tile.choose(choice)
        }
    }
}
