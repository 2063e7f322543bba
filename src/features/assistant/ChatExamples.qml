import QtQuick
import QtQuick.Controls
import Vorela

// A row of example prompts for a fresh chat; a tap sends one.
ListView {
    id: row
    property var prompts: []
    signal picked(string prompt)

    implicitHeight: 44
    orientation: ListView.Horizontal
    spacing: 8
    leftMargin: 14
    rightMargin: 14
    clip: true
    model: prompts
    boundsBehavior: Flickable.StopAtBounds

    delegate: Button {
        id: chip
        required property string modelData
        objectName: "exampleChip"
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        text: modelData
        font.pixelSize: 12
        flat: true
        onClicked: row.picked(modelData)
        contentItem: Label {
            text: chip.text
            textFormat: Text.PlainText
            font: chip.font
            color: AppColors.text
        }
        background: Rectangle {
            implicitHeight: 32
            radius: 16
            color: chip.hovered ? AppColors.surfaceRaised : AppColors.panel
            border.color: AppColors.border
        }
    }
}
