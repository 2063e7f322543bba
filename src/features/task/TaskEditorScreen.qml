import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The full page on which a task is created or changed. The controls change a working copy; nothing is stored
// until "ذخیره". Tab walks the controls, Ctrl+Enter saves (the description takes Enter for new lines; Enter in
// the title saves too), Escape or the back button leaves without saving.
//
// Opened through the window: showNewTaskEditor(dayKey, columnId) or showTaskEditor(taskId, dayKey).
FocusScope {
    id: page
    objectName: "taskEditor"
    property string taskId
    property string dayKey
    property string columnId
    property alias editor: editorState
    property alias titleText: titleField.text
    property alias descriptionText: descriptionField.text

    // Called by the page frame once the properties are set.
    function pageOpened() {
        const opened = taskId.length > 0 ? editorState.openTask(taskId) : editorState.openNew(dayKey, columnId)
        if (!opened) {
            Messages.showMessage(TaskTexts.alreadyGone)
            Qt.callLater(close)
            return
        }
        titleField.text = editorState.title
        descriptionField.text = editorState.description
        if (editorState.isNew)
            titleField.forceActiveFocus()
        else
            page.forceActiveFocus()
    }
    function close() {
        const window = ApplicationWindow.window
        if (window)
            window.popPage()
    }
    function save() {
        const result = editorState.save(titleField.text, descriptionField.text)
        if (result === TaskEditorController.Saved)
            close()
        else if (result === TaskEditorController.Gone)
            goneDialog.open()
        else if (result === TaskEditorController.TitleMissing)
            titleField.forceActiveFocus()
    }
    function pickTime(isStart) {
        const at = editorState.pickerTime(isStart)
        timeDialog.isStart = isStart
        timeDialog.title = isStart ? TaskTexts.startTimeTitle : TaskTexts.endTimeTitle
        timeDialog.openAt(at.hour, at.minute)
    }
    function pickFromCatalog() {
        const window = ApplicationWindow.window
        if (window && window.showCatalogPicker)
            window.showCatalogPicker(editorState.space, (item) => { titleField.text = item.title })
    }
    // Keeps the control that takes the keyboard focus in view.
    function reveal(item) {
        if (!item || !scroller.contentItem)
            return
        let p = item
        while (p && p !== form)
            p = p.parent
        if (!p)
            return
        const top = item.mapToItem(form, 0, 0).y
        const bottom = top + item.height
        if (top - 12 < scroller.contentY)
            scroller.contentY = Math.max(0, top - 12)
        else if (bottom + 12 > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(scroller.contentHeight - scroller.height, bottom + 12 - scroller.height)
    }

    Keys.onPressed: (event) => {
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && (event.modifiers & Qt.ControlModifier)) {
            page.save()
            event.accepted = true
        } else if (event.key === Qt.Key_Escape) {
            page.close()
            event.accepted = true
        }
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: page.visible && !timeDialog.visible && !deleteDialog.visible && !goneDialog.visible
        onActivated: page.save()
    }
    Connections {
        target: page.ApplicationWindow.window
        function onActiveFocusItemChanged() { page.reveal(page.ApplicationWindow.window.activeFocusItem) }
    }

    TaskEditorController {
        id: editorState
        planner: App.planner
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The app bar.
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            spacing: 4
            IconButton {
                objectName: "editorBack"
                iconName: "arrow_forward"
                tip: TaskTexts.backTooltip
                onClicked: page.close()
            }
            Label {
                objectName: "editorTitle"
                Layout.fillWidth: true
                text: editorState.isNew ? TaskTexts.newTaskTitle : TaskTexts.editTaskTitle
                textFormat: Text.PlainText
                font.pixelSize: 18
                font.bold: true
                elide: Text.ElideRight
                color: AppColors.text
            }
            IconButton {
                objectName: "editorDelete"
                visible: !editorState.isNew
                iconName: "delete"
                iconColor: AppColors.danger
                tip: TaskTexts.deleteTooltip
                onClicked: deleteDialog.open()
            }
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: form.implicitHeight + 16 + 24
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: form
                x: 16
                y: 16
                width: scroller.width - 32
                spacing: 12

                SectionCard {
                    Layout.fillWidth: true
                    title: TaskTexts.titleSection
                    icon: "edit"
                    ColumnLayout {
                        width: parent.width
                        spacing: 4
                        // The field's label stays above it once the hint has gone with the first letter.
                        Label {
                            objectName: "titleFieldLabel"
                            visible: titleField.length > 0
                            text: TaskTexts.titleLabel
                            textFormat: Text.PlainText
                            color: titleField.activeFocus ? AppColors.accent : AppColors.muted
                            font.pixelSize: 12
                        }
                        TaskTextField {
                            id: titleField
                            objectName: "titleField"
                            Layout.fillWidth: true
                            placeholderText: TaskTexts.titleHint
                            Accessible.name: TaskTexts.titleLabel
                            EnterKey.type: Qt.EnterKeyNext
                            onSaveRequested: page.save()
                            // Enter in the title moves on, as Tab: only Ctrl+Enter and the button below save, so
                            // that a task is never saved with defaults nobody chose. Once the key is over: the
                            // field passes Enter on to the page, where it would press the button moved to.
                            onAccepted: Qt.callLater(() => KeyboardFocus.step(titleField, true))
                        }
                        Button {
                            id: catalogButton
                            objectName: "pickFromCatalog"
                            Layout.alignment: Qt.AlignLeft
                            flat: true
                            onClicked: page.pickFromCatalog()
                            Accessible.name: TaskTexts.pickFromCatalog
                            contentItem: RowLayout {
                                spacing: 6
                                Icon {
                                    name: "checklist"
                                    size: 18
                                    color: AppColors.accent
                                }
                                Label {
                                    text: TaskTexts.pickFromCatalog
                                    textFormat: Text.PlainText
                                    color: AppColors.accent
                                }
                            }
                        }
                    }
                }

                SectionCard {
                    Layout.fillWidth: true
                    title: TaskTexts.spaceSection
                    icon: "layers"
                    TileRow {
                        width: parent.width
                        rowHeight: 64
                        Repeater {
                            model: editorState.spaces
                            delegate: OptionTile {
                                required property var modelData
                                objectName: "space_" + modelData.name
                                label: modelData.label
                                iconName: modelData.icon
                                selected: editorState.space === modelData.name
                                onClicked: editorState.selectSpace(modelData.name)
                            }
                        }
                    }
                }

                SectionCard {
                    Layout.fillWidth: true
                    title: TaskTexts.columnSection
                    icon: "view_week"
                    ColumnLayout {
                        width: parent.width
                        spacing: 0
                        EditorNote {
                            visible: editorState.columns.length === 0
                            topPadding: 0
                            text: TaskTexts.noColumns
                        }
                        TileCarousel {
                            id: columnCarousel
                            objectName: "columnCarousel"
                            visible: editorState.columns.length > 0
                            Layout.fillWidth: true
                            itemWidth: 120
                            itemHeight: 80
                            model: editorState.columns
                            selectedIndex: editorState.columnIndex
                            delegate: OptionTile {
                                required property var modelData
                                required property int index
                                objectName: "column_" + modelData.id
                                width: columnCarousel.itemWidth
                                height: columnCarousel.itemHeight
                                label: modelData.label
                                sublabel: modelData.sublabel
                                iconName: modelData.icon
                                iconFilled: modelData.filled
                                selected: modelData.selected
                                onClicked: editorState.selectColumn(modelData.id)
                                onActiveFocusChanged: if (activeFocus) columnCarousel.positionViewAtIndex(index, ListView.Contain)
                            }
                        }
                    }
                }

                SectionCard {
                    Layout.fillWidth: true
                    title: TaskTexts.daySection
                    icon: "event"
                    DayCarousel {
                        objectName: "dayCarousel"
                        width: parent.width
                        selectedKey: editorState.dateKey
                        onPicked: (key) => editorState.setDate(key)
                    }
                }

                SectionCard {
                    Layout.fillWidth: true
                    title: TaskTexts.timeSection
                    icon: "schedule"
                    TileRow {
                        width: parent.width
                        rowHeight: 76
                        OptionTile {
                            objectName: "startTile"
                            label: editorState.startLabel
                            sublabel: TaskTexts.startLabel
                            iconName: "play_arrow"
                            selected: editorState.hasStart
                            onClicked: page.pickTime(true)
                        }
                        OptionTile {
                            objectName: "endTile"
                            label: editorState.endLabel
                            sublabel: TaskTexts.endLabel
                            iconName: "stop"
                            selected: editorState.hasEnd
                            onClicked: page.pickTime(false)
                        }
                    }
                }

                SectionCard {
                    Layout.fillWidth: true
                    title: TaskTexts.reminderSection
                    icon: "notifications_active"
                    ColumnLayout {
                        width: parent.width
                        spacing: 0
                        TileRow {
                            rowHeight: 64
                            Repeater {
                                model: [
                                    { kind: "alarm", label: TaskTexts.reminderAlarm, icon: "alarm" },
                                    { kind: "notification", label: TaskTexts.reminderNotification, icon: "notifications" },
                                    { kind: "none", label: TaskTexts.reminderNone, icon: "notifications_off" }
                                ]
                                delegate: OptionTile {
                                    required property var modelData
                                    objectName: "reminder_" + modelData.kind
                                    label: modelData.label
                                    iconName: modelData.icon
                                    selected: editorState.reminderType === modelData.kind
                                    onClicked: editorState.setReminderType(modelData.kind)
                                }
                            }
                        }
                        Item {
                            visible: editorState.reminderType !== "none"
                            implicitHeight: 10
                        }
                        MinutesCarousel {
                            objectName: "reminderOffsets"
                            visible: editorState.reminderType !== "none"
                            options: editorState.reminderOffsets
                            value: editorState.reminderOffset
                            onPicked: (minutes) => editorState.setReminderOffset(minutes)
                        }
                        EditorNote {
                            visible: editorState.reminderNeedsStart
                            warning: true
                            text: TaskTexts.reminderNeedsStart
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            Layout.topMargin: 12
                            Layout.bottomMargin: 11
                            implicitHeight: 1
                            color: AppColors.border
                        }
                        EarlyNotificationRow {
                            on: editorState.earlyOn
                            subtitle: editorState.earlySubtitle
                            onToggled: (on) => editorState.setEarlyNotification(on)
                        }
                        Item {
                            visible: editorState.earlyOn
                            implicitHeight: 6
                        }
                        MinutesCarousel {
                            objectName: "earlyOffsets"
                            visible: editorState.earlyOn
                            options: editorState.earlyOffsets
                            value: editorState.notifyBefore
                            onPicked: (minutes) => editorState.setNotifyBefore(minutes)
                        }
                        EditorNote {
                            visible: editorState.earlyNeedsStart
                            warning: true
                            text: TaskTexts.earlyNeedsStart
                        }
                    }
                }

                SectionCard {
                    Layout.fillWidth: true
                    title: TaskTexts.repeatSection
                    icon: "repeat"
                    ColumnLayout {
                        width: parent.width
                        spacing: 0
                        TileRow {
                            rowHeight: 64
                            Repeater {
                                model: [
                                    { rule: "none", label: TaskTexts.repeatNone, icon: "looks_one" },
                                    { rule: "daily", label: TaskTexts.repeatDaily, icon: "repeat" },
                                    { rule: "weekly", label: TaskTexts.repeatWeekly, icon: "date_range" }
                                ]
                                delegate: OptionTile {
                                    required property var modelData
                                    objectName: "repeat_" + modelData.rule
                                    label: modelData.label
                                    iconName: modelData.icon
                                    selected: editorState.repeat === modelData.rule
                                    onClicked: editorState.setRepeat(modelData.rule)
                                }
                            }
                        }
                        TileRow {
                            visible: editorState.repeat === "weekly"
                            Layout.topMargin: 10
                            gap: 6
                            rowHeight: 44
                            Repeater {
                                model: editorState.weekdayTiles
                                delegate: OptionTile {
                                    required property var modelData
                                    objectName: "weekday" + modelData.day
                                    label: modelData.letter
                                    tooltip: modelData.name
                                    Accessible.name: modelData.name
                                    selected: modelData.selected
                                    onClicked: editorState.toggleWeekday(modelData.day)
                                }
                            }
                        }
                    }
                }

                SectionCard {
                    Layout.fillWidth: true
                    title: TaskTexts.ticksSection
                    icon: "checklist"
                    TileRow {
                        width: parent.width
                        rowHeight: 48
                        Repeater {
                            model: [1, 2, 3, 4]
                            delegate: OptionTile {
                                required property int modelData
                                objectName: "ticks" + modelData
                                label: ["۱", "۲", "۳", "۴"][modelData - 1]
                                selected: editorState.checklistTotal === modelData
                                onClicked: editorState.setChecklistTotal(modelData)
                            }
                        }
                    }
                }

                SectionCard {
                    Layout.fillWidth: true
                    title: TaskTexts.descriptionSection
                    icon: "notes"
                    TextArea {
                        id: descriptionField
                        objectName: "descriptionField"
                        width: parent.width
                        placeholderText: TaskTexts.descriptionHint
                        Accessible.name: TaskTexts.descriptionSection
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        selectByMouse: true
                        // Two to three lines before it scrolls; Tab leaves the field.
                        implicitHeight: Math.min(Math.max(contentHeight, 2 * font.pixelSize * 1.6), 3 * font.pixelSize * 1.6)
                                        + topPadding + bottomPadding
                        KeyNavigation.priority: KeyNavigation.BeforeItem
                        KeyNavigation.tab: saveButton
                        Keys.onPressed: (event) => {
                            if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                    && (event.modifiers & Qt.ControlModifier)) {
                                page.save()
                                event.accepted = true
                            }
                        }
                    }
                }
            }
        }

        AccentButton {
            id: saveButton
            objectName: "saveButton"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 12
            iconName: "check"
            text: editorState.isNew ? TaskTexts.saveNew : TaskTexts.saveChanges
            // The key that saves from anywhere on the page, told on hover and to a screen reader.
            readonly property string shortcutHint: TaskTexts.saveShortcut + DisplayText.isolated("Ctrl+Enter")
            Accessible.description: shortcutHint
            ToolTip.visible: hovered
            ToolTip.text: shortcutHint
            onClicked: page.save()
        }
    }

    TimePickerDialog {
        id: timeDialog
        property bool isStart: true
        onPicked: (hour, minute) => editorState.setTime(isStart, hour, minute)
    }
    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        title: TaskTexts.deleteTitle
        text: editorState.deleteQuestion
        cancelText: TaskTexts.cancel
        confirmText: TaskTexts.deleteAction
        danger: true
        onAccepted: {
            const result = editorState.remove()
            if (result === TaskEditorController.Saved) {
                page.close()
            } else if (result === TaskEditorController.Gone) {
                Messages.showMessage(TaskTexts.alreadyGone)
                page.close()
            }
        }
    }
    ConfirmDialog {
        id: goneDialog
        objectName: "goneDialog"
        title: TaskTexts.goneTitle
        text: TaskTexts.goneQuestion
        cancelText: TaskTexts.cancel
        confirmText: TaskTexts.saveAsNew
        onAccepted: {
            if (editorState.saveAsNew(titleField.text, descriptionField.text))
                page.close()
        }
    }
}
