import QtQuick
import QtQuick.Layouts
import Vorela

// Thirty days to choose the task's day from: from today, or from the task's day when that lies before today.
TileCarousel {
    id: days
    property string selectedKey
    signal picked(string dateKey)
    readonly property var tiles: EditorParts.dayTiles(selectedKey)

    Layout.fillWidth: true
    itemWidth: 76
    itemHeight: 62
    model: tiles
    selectedIndex: EditorParts.selectedIndex(tiles)
    delegate: OptionTile {
        required property var modelData
        required property int index
        objectName: "dayTile" + index
        width: days.itemWidth
        groupIndex: index
        height: days.itemHeight
        label: modelData.label
        sublabel: modelData.sublabel
        selected: modelData.selected
        onClicked: days.picked(modelData.key)
        onActiveFocusChanged: if (activeFocus) days.positionViewAtIndex(index, ListView.Contain)
    }
}
