import QtQuick
import QtQuick.Layouts
import Vorela

// Fixed minute choices and a last tile for any other count, which opens the minutes-before sheet.
TileCarousel {
    id: carousel
    property var options: []
    property int value: 0
    signal picked(int minutes)
    readonly property var tiles: EditorParts.minutesTiles(options, value)

    Layout.fillWidth: true
    itemWidth: 92
    itemHeight: 58
    model: tiles
    selectedIndex: EditorParts.selectedIndex(tiles)
    delegate: OptionTile {
        required property var modelData
        required property int index
        objectName: "minutesTile" + index
        width: carousel.itemWidth
        groupIndex: index
        height: carousel.itemHeight
        label: modelData.label
        sublabel: modelData.sublabel
        selected: modelData.selected
        onClicked: {
            if (modelData.custom)
                sheet.show(EditorParts.customSheetStart(carousel.options, carousel.value))
            else
                carousel.picked(modelData.minutes)
        }
        onActiveFocusChanged: if (activeFocus) carousel.positionViewAtIndex(index, ListView.Contain)
    }

    MinutesBeforeSheet {
        id: sheet
        onConfirmed: (minutes) => carousel.picked(minutes)
    }
}
