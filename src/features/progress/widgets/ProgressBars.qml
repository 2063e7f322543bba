import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The bar chart of a report's buckets: one column per day or month, guide lines at 50 % and 100 %, labels under
// every k-th bar, and each bar's tooltip on a tap. Heights, colours and texts come from the view model.
Item {
    id: chart
    property var bars: []
    property bool thin: false
    // The texts of the two guide lines, at 50 % and 100 %.
    property var guides: []
    property real area: 150
    readonly property color green: "#0CA678"

    implicitHeight: 180
    implicitWidth: 300

    Repeater {
        model: chart.guides
        delegate: RowLayout {
            required property var modelData
            width: chart.width
            y: chart.height - (modelData.value * chart.area + 22) - height / 2
            spacing: 4
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: AppColors.border
                opacity: 0.7
            }
            Label {
                text: modelData.label
                textFormat: Text.PlainText
                color: "#6B7280"
                font.pixelSize: 9
            }
        }
    }

    Row {
        id: row
        objectName: "progressBarsRow"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        // Room for the guide labels at the end of the lines (anchors mirror by themselves: the left, right to left).
        anchors.rightMargin: 26
        readonly property real columnWidth: chart.bars.length > 0 ? width / chart.bars.length : width

        Repeater {
            model: chart.bars
            delegate: Item {
                id: column
                required property var modelData
                required property int index
                objectName: "bar_" + index
                width: row.columnWidth
                height: chart.area + 1 + 21
                readonly property real margin: chart.thin ? 1 : 3

                Item {
                    id: barArea
                    width: parent.width
                    height: chart.area
                    Rectangle {
                        // A day or month still to come.
                        visible: column.modelData.future
                        anchors.bottom: parent.bottom
                        x: column.margin
                        width: parent.width - 2 * column.margin
                        height: 6
                        radius: 3
                        color: "transparent"
                        border.color: AppColors.border
                        border.width: 1
                    }
                    Rectangle {
                        // Nothing planned.
                        visible: !column.modelData.future && column.modelData.empty
                        anchors.centerIn: parent
                        width: 4
                        height: 4
                        radius: 2
                        color: AppColors.muted4
                    }
                    Item {
                        objectName: "barFill"
                        visible: !column.modelData.future && !column.modelData.empty
                        anchors.bottom: parent.bottom
                        x: column.margin
                        width: parent.width - 2 * column.margin
                        height: column.modelData.barHeight
                        clip: true
                        Behavior on height {
                            NumberAnimation { duration: 500; easing.type: Easing.OutCubic }
                        }
                        // Rounded at the top, square at the bottom.
                        Rectangle {
                            width: parent.width
                            height: parent.height + 4
                            radius: 4
                            color: chart.green
                            opacity: column.modelData.strong ? 1 : 0.55
                        }
                    }
                }
                Rectangle {
                    y: chart.area
                    width: parent.width
                    height: 1
                    color: AppColors.border
                }
                Label {
                    y: chart.area + 1 + 4
                    width: parent.width
                    visible: column.modelData.showLabel
                    text: column.modelData.label
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    clip: true
                    font.pixelSize: 10
                    color: AppColors.muted
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: column.showTip()
                }
                FocusTarget {
                    name: column.modelData.tooltip || ""
                    radius: 4
                    onActivated: column.showTip()
                }
                // The bar's tip is made when the bar is first tapped, not with every bar.
                property ToolTip tip: null
                function showTip() {
                    if (!tip)
                        tip = tipComponent.createObject(column)
                    tip.open()
                }
                Component {
                    id: tipComponent
                    ToolTip {
                        id: tip
                        objectName: "barTip"
                        text: column.modelData.tooltip
                        timeout: 3000
                        x: (column.width - width) / 2
                        y: -height - 4
                        contentItem: Label {
                            text: tip.text
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            color: AppColors.text
                        }
                    }
                }
            }
        }
    }
}
