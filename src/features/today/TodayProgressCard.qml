import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The day's progress: the growing tree beside the done count, the percent, its bar and the tree's stage.
// A tap anywhere opens the progress tab.
Item {
    id: card
    property string countText
    property string percentText
    property real percent: 0
    property string stageLine
    signal tapped()

    implicitHeight: section.implicitHeight

    SectionCard {
        id: section
        anchors.fill: parent
        highlighted: true
        padding: 12

        RowLayout {
            width: parent.width
            spacing: 12
            CherryTree {
                objectName: "todayTree"
                percent: card.percent
                Layout.preferredWidth: 96
                Layout.preferredHeight: 96
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        objectName: "doneCount"
                        Layout.fillWidth: true
                        text: card.countText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: AppColors.text
                    }
                    Label {
                        objectName: "percentText"
                        text: card.percentText
                        textFormat: Text.PlainText
                        color: AppColors.progress
                        font.bold: true
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 6
                    radius: 3
                    color: AppColors.border
                    Rectangle {
                        // Mirrored: the fill grows from the reading start.
                        anchors.left: parent.left
                        width: parent.width * Math.max(0, Math.min(1, card.percent / 100))
                        height: parent.height
                        radius: 3
                        color: AppColors.accent
                    }
                }
                Label {
                    objectName: "stageLine"
                    Layout.fillWidth: true
                    text: card.stageLine
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: AppColors.muted
                    font.pixelSize: 12
                }
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }
    FocusTarget {
        objectName: "progressCardTarget"
        name: card.countText + "، " + card.percentText
        radius: 16
        frameInset: 4 // inside the card's accent border
        onActivated: card.tapped()
    }
}
