import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The week as a table: the day labels at the start, then one column per grid column, each with its heading
// and one cell per day. Columns share the width while each gets at least 124; beyond that the table scrolls
// sideways. From a focused cell the arrows move the focus round the table: Up and Down along its column, Left
// and Right across the columns (forward, to the next column, is Left in a right-to-left window), Home and End
// to the first and the last column.
Rectangle {
    id: grid
    property WeekGridModel model
    signal cellTapped(string dayKey, string columnId)
    // Where the last tapped cell stands: {day, column}.
    property var lastTapped: null

    // Gives the focus to the cell of day `day` (0 to 6) in column `index`, the column scrolled into view first
    // so that it is made; false when there is no such cell.
    function focusCell(day, index) {
        if (index < 0 || index >= columns.count)
            return false
        columns.positionViewAtIndex(index, ListView.Contain)
        const column = columns.itemAtIndex(index)
        const cell = column ? column.cellAt(day) : null
        if (!cell)
            return false
        cell.forceActiveFocus(Qt.TabFocusReason)
        return true
    }

    readonly property real headerHeight: 52
    readonly property real rowHeight: 100
    readonly property real labelWidth: 86
    readonly property real cellWidth: model ? model.cellWidth(width, model.columnCount) : 124
    // Read once for every cell (and again with the palette).
    readonly property var statusStyles: StatusStyles.styles

    implicitHeight: headerHeight + 7 * rowHeight
    radius: 14
    color: AppColors.panel
    clip: true

    // The header row's background and each day row's tint and top line, across the whole width.
    Rectangle {
        width: parent.width
        height: grid.headerHeight
        radius: grid.radius
        color: AppColors.surfaceRaised
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
    }
    Repeater {
        model: grid.model
        delegate: Rectangle {
            required property int index
            required property bool isSelectedDay
            y: grid.headerHeight + index * grid.rowHeight
            width: grid.width
            height: grid.rowHeight
            color: isSelectedDay ? Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.04)
                                 : "transparent"
            Rectangle {
                width: parent.width
                height: 0.5
                color: AppColors.border
            }
        }
    }

    PlainListView {
        id: columns
        objectName: "weekColumns"
        anchors.fill: parent
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.DragAndOvershootBounds
        interactive: contentWidth > width + 0.5
        model: grid.model ? grid.model.columnCount : 0

        header: Column {
            width: grid.labelWidth
            Text {
                width: parent.width
                height: grid.headerHeight
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: grid.model ? grid.model.texts.corner : ""
                textFormat: Text.PlainText
                color: AppColors.accent
                font.pixelSize: 11
                font.bold: true
            }
            Repeater {
                model: grid.model
                delegate: Rectangle {
                    id: label
                    required property string weekdayName
                    required property string dateText
                    required property bool isToday
                    required property bool isSelectedDay
                    required property int index
                    objectName: "dayLabel" + index
                    width: grid.labelWidth
                    height: grid.rowHeight
                    color: isSelectedDay ? Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.10)
                                         : AppColors.panel
                    Rectangle {
                        width: parent.width
                        height: 0.5
                        color: AppColors.border
                    }
                    ColumnLayout {
                        anchors.centerIn: parent
                        width: parent.width - 16
                        spacing: 4
                        RowLayout {
                            Layout.alignment: Qt.AlignHCenter
                            spacing: 4
                            Text {
                                Layout.maximumWidth: label.width - 16 - (label.isToday ? 10 : 0)
                                text: label.weekdayName
                                textFormat: Text.PlainText
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 8
                                color: label.isSelectedDay ? AppColors.accent : AppColors.muted
                                font.pixelSize: 13
                                font.bold: true
                            }
                            Rectangle {
                                objectName: "todayDot"
                                visible: label.isToday
                                implicitWidth: 6
                                implicitHeight: 6
                                radius: 3
                                color: AppColors.accent
                            }
                        }
                        Text {
                            Layout.alignment: Qt.AlignHCenter
                            text: label.dateText
                            textFormat: Text.PlainText
                            color: label.isSelectedDay ? AppColors.primaryLight : "#6B7280"
                            font.pixelSize: 10
                        }
                    }
                }
            }
        }

        delegate: Column {
            id: column
            required property int index
            readonly property var info: grid.model ? grid.model.columnAt(index, grid.model.revision) : ({})
            width: grid.cellWidth
            function cellAt(day) { return day >= 0 && day < dayCells.count ? dayCells.itemAt(day) : null }

            Item {
                width: parent.width
                height: grid.headerHeight
                ColumnLayout {
                    anchors.centerIn: parent
                    width: parent.width - 8
                    spacing: 2
                    Text {
                        objectName: "columnHeading"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: column.info.timed ? column.info.range : (column.info.title || "")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: AppColors.primaryLight
                        font.pixelSize: 11
                        font.bold: true
                    }
                    Text {
                        visible: column.info.showTitle === true
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: column.info.title || ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: AppColors.muted
                        font.pixelSize: 10
                    }
                }
            }
            Repeater {
                id: dayCells
                model: grid.model
                delegate: WeekCell {
                    id: cell
                    required property string dayKey
                    required property int index
                    objectName: "cell_" + index + "_" + column.index
                    width: column.width
                    styles: grid.statusStyles
                    // The cell's own map, not its day's row of them (a row holds every column's).
                    info: grid.model.cellAt(index, column.index, grid.model.revision)
                    rightToLeft: columns.effectiveLayoutDirection === Qt.RightToLeft
                    onTapped: {
                        grid.lastTapped = { day: cell.index, column: column.index }
                        grid.cellTapped(dayKey, info.columnId || "")
                    }
                    onStepped: (days, ahead) => grid.focusCell(cell.index + days, column.index + ahead)
                    onEndReached: (last) => grid.focusCell(cell.index, last ? columns.count - 1 : 0)
                }
            }
        }
    }

    // The card's border over everything it holds.
    Rectangle {
        anchors.fill: parent
        radius: grid.radius
        color: "transparent"
        border.color: AppColors.border
    }
}
