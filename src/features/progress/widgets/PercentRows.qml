import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// Horizontal percent bars, one row per entry {label, value (0..1), percentText, caption, strong}; a tap shows the
// row's caption.
Column {
    id: rows
    property var rows: []
    readonly property color green: "#0CA678"

    Repeater {
        model: rows.rows
        delegate: Item {
            id: entry
            required property var modelData
            required property int index
            objectName: "percentRow_" + index
            width: rows.width
            implicitHeight: line.implicitHeight + 10

            RowLayout {
                id: line
                y: 5
                width: parent.width
                spacing: 0
                Label {
                    Layout.preferredWidth: 110
                    text: entry.modelData.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13
                    color: AppColors.text
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 8
                    radius: 4
                    color: Qt.rgba(AppColors.border.r, AppColors.border.g, AppColors.border.b, 0.6)
                    Rectangle {
                        anchors.left: parent.left
                        width: parent.width * entry.modelData.value
                        height: parent.height
                        radius: 4
                        color: rows.green
                        opacity: entry.modelData.strong ? 1 : 0.55
                    }
                }
                Label {
                    Layout.preferredWidth: 44
                    text: entry.modelData.percentText
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignRight
                    font.pixelSize: 12
                    font.bold: true
                    color: AppColors.text
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: entry.showTip()
            }
            FocusTarget {
                name: entry.modelData.caption || ""
                radius: 6
                onActivated: entry.showTip()
            }
            // The caption's tip is made when the row is first tapped, not with every row.
            property ToolTip tip: null
            function showTip() {
                if (!tip)
                    tip = tipComponent.createObject(entry)
                tip.open()
            }
            Component {
                id: tipComponent
                ToolTip {
                    objectName: "percentRowTip"
                    text: entry.modelData.caption
                    timeout: 3000
                }
            }
        }
    }
}
