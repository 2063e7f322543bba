import QtQuick
import QtQuick.Controls
import Vorela

// A row of example prompts for a fresh chat; a tap sends one.
PlainListView {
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

    delegate: Chip {
        required property string modelData
        objectName: "exampleChip"
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        text: modelData
        font.pixelSize: 12
        onClicked: row.picked(modelData)
    }
}
