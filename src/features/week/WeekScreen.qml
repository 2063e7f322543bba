import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The week tab: one Iran week of the current space as a table of days and columns. A tap on a cell selects
// it and opens its sheet; the header steps weeks; "ستون‌ها" opens the columns screen. Page Up and Page Down
// step weeks too.
FocusScope {
    id: screen
    property alias model: week
    property alias sheet: cellSheet

    WeekGridModel {
        id: week
        objectName: "weekModel"
        planner: App.planner
    }
    PlannerActions {
        id: plannerActions
        planner: App.planner
    }

    Shortcut {
        sequence: "PgUp"
        enabled: screen.visible
        onActivated: week.previousWeek()
    }
    Shortcut {
        sequence: "PgDown"
        enabled: screen.visible
        onActivated: week.nextWeek()
    }

    // A page pushed over the shell (the task editor opened from the sheet, say) hides the open sheet with the
    // screen; coming back shows it again on the same cell, with whatever the page changed.
    onVisibleChanged: {
        if (!visible && cellSheet.visible) {
            cellSheet.hiddenUnderPage = true
            cellSheet.close()
        } else if (visible && cellSheet.hiddenUnderPage) {
            cellSheet.hiddenUnderPage = false
            cellSheet.open()
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 8 + 88
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 12
            y: 8
            width: scroller.width - 24
            spacing: 0

            WeekHeader {
                Layout.fillWidth: true
                title: week.title
                texts: week.texts
                onPrevious: week.previousWeek()
                onNext: week.nextWeek()
            }
            Item { implicitHeight: 8 }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Icon {
                    name: "touch_app"
                    size: 16
                    color: "#6B7280"
                }
                Label {
                    Layout.fillWidth: true
                    text: week.texts.hint
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#6B7280"
                    font.pixelSize: 11
                }
                Button {
                    objectName: "columnsButton"
                    flat: true
                    Accessible.name: week.texts.columns
                    contentItem: RowLayout {
                        spacing: 4
                        Icon {
                            name: "view_column"
                            size: 18
                            color: AppColors.accent
                        }
                        Label {
                            text: week.texts.columns
                            textFormat: Text.PlainText
                            color: AppColors.accent
                        }
                    }
                    onClicked: ApplicationWindow.window.pushPage(columnsPage)
                }
            }
            Item { implicitHeight: 4 }
            WeekGrid {
                id: grid
                objectName: "weekGrid"
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                model: week
                onCellTapped: (dayKey, columnId) => {
                    week.selectCell(dayKey, columnId)
                    cellSheet.openCell(dayKey, columnId)
                }
            }
        }
    }

    PlannerFab {
        objectName: "newTaskButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        label: week.newTaskLabel
        onClicked: ApplicationWindow.window.openTaskEditor("", week.newTaskDayKey, "")
    }

    CellSheet {
        id: cellSheet
        objectName: "cellSheet"
        parent: Overlay.overlay
        // Closed (not hidden under a page), the focus goes back to the cell it was opened from: left to itself it
        // falls to the grid's current column after a change in the planner while the sheet was open.
        onClosed: {
            if (hiddenUnderPage)
                return
            Qt.callLater(() => {
                if (grid.lastTapped && screen.visible && !cellSheet.visible)
                    grid.focusCell(grid.lastTapped.day, grid.lastTapped.column)
            })
        }
    }

    Component {
        id: columnsPage
        ColumnsScreen {
            onCloseRequested: ApplicationWindow.window.popPage()
        }
    }
}
