import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The progress tab: how much of the active space's plan was done over a day, a week, a month, a year or a range
// of the user's choice, with the tree, the AI report, the tiles, the remarks, the chart or the day's tasks and
// the rows by column and weekday. It only reads.
FocusScope {
    id: screen
    property alias model: stats
    readonly property color green: "#0CA678"

    ProgressViewModel {
        id: stats
        objectName: "progressModel"
        planner: App.planner
    }

    function choose(name) {
        if (name === "custom")
            rangeDialog.openOn(stats.firstDayKey, stats.lastDayKey)
        else
            stats.choose(name)
    }

    ProgressRangeDialog {
        id: rangeDialog
        view: stats
        onChosen: (fromKey, toKey) => stats.showRange(fromKey, toKey)
    }

    Flickable {
        id: list
        objectName: "progressList"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 10 + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 10
            width: list.width - 32
            spacing: 0

            // Period chips.
            Flickable {
                id: chipsFlick
                Layout.fillWidth: true
                implicitHeight: chips.implicitHeight
                contentWidth: chips.width
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: chips
                    objectName: "periodChips"
                    // At least as wide as the strip, so that the chips start at its start (the right).
                    width: Math.max(implicitWidth, chipsFlick.width)
                    spacing: 8
                    Repeater {
                        model: stats.periods
                        // Choice chips without a tick; a tap chooses, the chosen one included.
                        delegate: Chip {
                            required property var modelData
                            objectName: "chip_" + modelData.name
                            selected: stats.period === modelData.name
                            iconName: modelData.name === "custom" ? "edit_calendar" : ""
                            text: modelData.label
                            implicitHeight: 36
                            onClicked: screen.choose(modelData.name)
                        }
                    }
                }
            }
            Item { implicitHeight: 6 }

            // Range header.
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                IconButton {
                    objectName: "previousRange"
                    iconName: "chevron_right"
                    iconColor: screen.green
                    tip: stats.texts.previous
                    onClicked: stats.previous()
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "rangeTitle"
                        Layout.fillWidth: true
                        text: stats.rangeTitle
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        font.bold: true
                        color: AppColors.primaryPale
                        MouseArea {
                            anchors.fill: parent
                            enabled: stats.period === "custom"
                            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: screen.choose("custom")
                        }
                        FocusTarget {
                            enabled: stats.period === "custom"
                            name: parent.text
                            radius: 6
                            onActivated: screen.choose("custom")
                        }
                    }
                    Label {
                        objectName: "backToNow"
                        visible: !stats.isCurrent && stats.period !== "custom"
                        Layout.alignment: Qt.AlignHCenter
                        text: stats.texts.backToNow
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: AppColors.accent
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: stats.backToNow()
                        }
                        FocusTarget {
                            name: parent.text
                            radius: 6
                            onActivated: stats.backToNow()
                        }
                    }
                }
                IconButton {
                    objectName: "nextRange"
                    iconName: "chevron_left"
                    iconColor: screen.green
                    tip: stats.texts.next
                    onClicked: stats.next()
                }
            }
            Item { implicitHeight: 10 }

            // Tree card.
            SectionCard {
                objectName: "treeCard"
                Layout.fillWidth: true
                highlighted: true
                padding: 12
                ColumnLayout {
                    width: parent.width
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Icon {
                            name: stats.study ? "school" : "wb_sunny"
                            size: 16
                        }
                        Label {
                            Layout.fillWidth: true
                            text: stats.spaceLine
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: AppColors.muted
                        }
                        Rectangle {
                            radius: 20
                            color: AppColors.primaryDark
                            implicitHeight: stage.implicitHeight + 8
                            implicitWidth: stage.implicitWidth + 20
                            Label {
                                id: stage
                                objectName: "stagePill"
                                anchors.centerIn: parent
                                text: stats.tree.stageEmoji + " " + stats.tree.stageName
                                textFormat: Text.PlainText
                                font.pixelSize: 13
                                font.bold: true
                                color: AppColors.primaryPale
                            }
                        }
                    }
                    CherryTree {
                        objectName: "progressTree"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 270
                        percent: stats.percent
                    }
                    Label {
                        objectName: "treePercent"
                        Layout.alignment: Qt.AlignHCenter
                        text: stats.tree.percentText
                        textFormat: Text.PlainText
                        font.pixelSize: 40
                        font.bold: true
                        lineHeight: 1.1
                        color: screen.green
                    }
                    Label {
                        objectName: "treeCaption"
                        Layout.alignment: Qt.AlignHCenter
                        text: stats.tree.caption
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: AppColors.muted
                    }
                    // The card's width inside its padding, from the page rather than from the layouts as they
                    // settle, and in an item of that width, so that nothing asks the line its natural width: the
                    // line ends in an emoji, whose picture the colour font decodes again at every layout of the
                    // line, and the layouts would lay it out at half a dozen passing widths.
                    Item {
                        readonly property real fullWidth: Math.max(0, screen.width - 32 - 2 * 12)
                        Layout.minimumWidth: fullWidth
                        Layout.preferredWidth: fullWidth
                        Layout.maximumWidth: fullWidth
                        Layout.topMargin: 8
                        implicitHeight: cheer.implicitHeight
                        Label {
                            id: cheer
                            objectName: "treeCheer"
                            width: parent.fullWidth
                            text: stats.tree.cheer
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            lineHeight: 1.7
                            color: AppColors.text
                        }
                    }
                    ColumnLayout {
                        objectName: "nextStage"
                        visible: stats.tree.showNext
                        Layout.fillWidth: true
                        Layout.topMargin: 10
                        spacing: 4
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            Label { text: stats.tree.stageEmoji; textFormat: Text.PlainText }
                            Rectangle {
                                Layout.fillWidth: true
                                implicitHeight: 6
                                radius: 4
                                color: AppColors.border
                                Rectangle {
                                    anchors.left: parent.left
                                    width: parent.width * (stats.tree.nextValue || 0)
                                    height: parent.height
                                    radius: 4
                                    color: screen.green
                                }
                            }
                            Label { text: stats.tree.nextEmoji || ""; textFormat: Text.PlainText }
                        }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: stats.tree.nextLine || ""
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: "#6B7280"
                        }
                    }
                }
            }
            Item { implicitHeight: 12 }

            // Only for a range with counted task-days: the card (and its request) goes with them.
            Loader {
                objectName: "reportCardLoader"
                active: stats.hasTaskDays
                visible: active
                Layout.fillWidth: true
                sourceComponent: ColumnLayout {
                    spacing: 0
                    AiReportCard {
                        objectName: "aiReportCard"
                        Layout.fillWidth: true
                        view: stats
                    }
                    Item { implicitHeight: 12 }

                    RowLayout {
                        objectName: "statTiles"
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: stats.tiles
                            delegate: Rectangle {
                                id: tile
                                required property var modelData
                                readonly property var style: modelData.status.length > 0
                                    ? StatusStyles.styles[modelData.status] : null
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                implicitHeight: tileColumn.implicitHeight + 20
                                radius: 14
                                color: Qt.rgba(AppColors.surface.r, AppColors.surface.g, AppColors.surface.b, 0.92)
                                border.color: AppColors.borderSoft
                                ColumnLayout {
                                    id: tileColumn
                                    anchors.centerIn: parent
                                    width: parent.width - 8
                                    spacing: 2
                                    Icon {
                                        Layout.alignment: Qt.AlignHCenter
                                        name: tile.style ? tile.style.icon : "event_available"
                                        filled: tile.style ? tile.style.filled : false
                                        color: tile.style ? tile.style.color : AppColors.accent
                                        size: 20
                                    }
                                    Label {
                                        Layout.alignment: Qt.AlignHCenter
                                        text: tile.modelData.number
                                        textFormat: Text.PlainText
                                        font.pixelSize: 18
                                        font.bold: true
                                        color: AppColors.text
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        horizontalAlignment: Text.AlignHCenter
                                        text: tile.modelData.label
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font.pixelSize: 11
                                        color: AppColors.muted
                                    }
                                }
                            }
                        }
                    }
                    Item { implicitHeight: 12 }

                    SectionCard {
                        objectName: "insightsCard"
                        visible: stats.insights.length > 0
                        Layout.fillWidth: true
                        title: stats.texts.insights
                        icon: "insights"
                        ColumnLayout {
                            width: parent.width
                            spacing: 10
                            Repeater {
                                model: stats.insights
                                delegate: RowLayout {
                                    required property var modelData
                                    Layout.fillWidth: true
                                    spacing: 10
                                    Icon {
                                        Layout.alignment: Qt.AlignTop
                                        name: modelData.icon
                                        size: 20
                                        color: modelData.tone === "good" ? screen.green
                                             : modelData.tone === "bad" ? AppColors.progress : AppColors.muted
                                    }
                                    // The row's width after its icon, from the page, as the tree card's cheer
                                    // line: each remark ends in an emoji.
                                    Item {
                                        readonly property real fullWidth: Math.max(0, screen.width - 32 - 2 * 16 - 20 - 10)
                                        Layout.minimumWidth: fullWidth
                                        Layout.preferredWidth: fullWidth
                                        Layout.maximumWidth: fullWidth
                                        implicitHeight: remark.implicitHeight
                                        Label {
                                            id: remark
                                            width: parent.fullWidth
                                            text: modelData.text
                                            textFormat: Text.PlainText
                                            wrapMode: Text.Wrap
                                            lineHeight: 1.7
                                            font.pixelSize: 14
                                            color: AppColors.text
                                        }
                                    }
                                }
                            }
                        }
                    }
                    Item { visible: stats.insights.length > 0; implicitHeight: 12 }

                    SectionCard {
                        objectName: "dayTasksCard"
                        visible: stats.period === "day"
                        Layout.fillWidth: true
                        title: stats.texts.dayTasks
                        icon: "checklist"
                        ColumnLayout {
                            width: parent.width
                            spacing: 8
                            Repeater {
                                model: stats.dayTasks
                                delegate: RowLayout {
                                    id: dayTask
                                    required property var modelData
                                    readonly property var style: StatusStyles.styles[modelData.status]
                                    Layout.fillWidth: true
                                    spacing: 10
                                    Icon {
                                        name: dayTask.style.icon
                                        filled: dayTask.style.filled
                                        color: dayTask.style.color
                                        size: 20
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: dayTask.modelData.title
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        color: AppColors.text
                                    }
                                    Label {
                                        text: dayTask.modelData.caption
                                        textFormat: Text.PlainText
                                        font.pixelSize: 12
                                        color: AppColors.muted
                                    }
                                }
                            }
                        }
                    }
                    SectionCard {
                        objectName: "chartCard"
                        visible: stats.period !== "day"
                        Layout.fillWidth: true
                        title: stats.chartTitle
                        icon: "bar_chart"
                        ProgressBars {
                            width: parent.width
                            bars: stats.bars
                            thin: stats.thinBars
                            guides: stats.texts.guides
                        }
                    }
                    Item { implicitHeight: 12 }

                    SectionCard {
                        objectName: "byColumnCard"
                        visible: stats.columnRows.length > 1
                        Layout.fillWidth: true
                        title: stats.texts.byColumn
                        icon: "schedule"
                        PercentRows {
                            width: parent.width
                            rows: stats.columnRows
                        }
                    }
                    Item { visible: stats.columnRows.length > 1; implicitHeight: 12 }

                    SectionCard {
                        objectName: "byWeekdayCard"
                        visible: stats.showWeekdayRows
                        Layout.fillWidth: true
                        title: stats.texts.byWeekday
                        icon: "date_range"
                        PercentRows {
                            width: parent.width
                            rows: stats.weekdayRows
                        }
                    }
                    Item { visible: stats.showWeekdayRows; implicitHeight: 12 }
                }
            }
        }
    }
}
