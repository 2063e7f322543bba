import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// A selectable choice: a rounded box with an optional pictogram over a label and a second line. Selected, it
// takes the dark primary fill and an accent border. Space or Enter chooses it. The tiles of one row or carousel
// are one stop of the Tab chain (the chosen tile, else the first), and the arrows move among them in the
// reading direction (Left goes on in a right-to-left row) without choosing.
AbstractButton {
    id: tile
    property string label
    property string sublabel
    property string iconName
    property bool iconFilled: false
    property bool selected: false
    property string tooltip
    // The tile's place in its carousel (a list), which lays out only the tiles it shows; -1 in a row.
    property int groupIndex: -1
    readonly property bool optionTile: true
    readonly property ListView carousel: ListView.view

    // The tiles of its row, in their order, that can take the focus.
    function rowTiles() {
        if (!parent)
            return []
        return Array.prototype.filter.call(parent.children, (item) => item.optionTile === true && item.visible
                                                                   && item.enabled)
    }
    // Whether Tab stops here: the tile with the focus, a chosen one, or the group's first when none is chosen.
    readonly property bool tabStop: {
        if (activeFocus || selected)
            return true
        if (carousel)
            return groupIndex === 0 && carousel.selectedIndex < 0
        const tiles = rowTiles()
        return tiles.length > 0 && tiles[0] === tile && !tiles.some((other) => other.selected)
    }
    function stepInGroup(forward) {
        let next = null
        if (carousel && groupIndex >= 0) {
            const to = groupIndex + (forward ? 1 : -1)
            if (to < 0 || to >= carousel.count)
                return false
            carousel.positionViewAtIndex(to, ListView.Contain)
            next = carousel.itemAtIndex(to)
        } else {
            const tiles = rowTiles()
            const at = tiles.indexOf(tile)
            next = at < 0 ? null : tiles[at + (forward ? 1 : -1)] || null
        }
        return next !== null && KeyboardFocus.focusItem(next)
    }
    Keys.onLeftPressed: (event) => event.accepted = stepInGroup(mirrored)
    Keys.onRightPressed: (event) => event.accepted = stepInGroup(!mirrored)

    // An equal share of a tile row.
    Layout.fillWidth: true
    Layout.fillHeight: true
    Layout.preferredWidth: 1
    hoverEnabled: true
    focusPolicy: tabStop ? Qt.StrongFocus : Qt.ClickFocus
    padding: 6
    implicitHeight: 64

    // Not checkable: only the owner moves the choice, through `selected`. The control's own state follows it
    // all the same, as a screen reader learns the state from it when it turns on.
    checked: selected
    Accessible.role: Accessible.Button
    Accessible.name: sublabel.length > 0 ? DisplayText.isolated(label) + "، " + sublabel : label
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: KeyboardFocus.press(tile)
    Accessible.description: enabled ? "" : KeyboardFocus.disabledText
    ToolTip.visible: hovered && tooltip.length > 0
    ToolTip.text: tooltip
    ToolTip.delay: 500
    // Enter chooses it; Ctrl+Enter is left to the page (it saves the editor).
    Keys.onReturnPressed: (event) => { event.accepted = !(event.modifiers & Qt.ControlModifier); if (event.accepted) clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = !(event.modifiers & Qt.ControlModifier); if (event.accepted) clicked() }

    background: Rectangle {
        radius: 14
        color: tile.selected ? AppColors.primaryDark : AppColors.surfaceRaised
        border.color: tile.selected ? AppColors.accent : AppColors.border
        border.width: tile.selected ? 1.5 : 1
        Behavior on color { ColorAnimation { duration: 180 } }
        Behavior on border.color { ColorAnimation { duration: 180 } }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: AppColors.text
            opacity: tile.pressed ? 0.10 : tile.hovered ? 0.04 : 0
        }
    }
    FocusFrame {
        radius: 14
    }
    contentItem: Item {
        implicitHeight: stack.implicitHeight
        implicitWidth: stack.implicitWidth
        Column {
            id: stack
            width: parent.width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            Icon {
                visible: tile.iconName.length > 0
                anchors.horizontalCenter: parent.horizontalCenter
                name: tile.iconName
                filled: tile.iconFilled
                size: 20
                color: tile.selected ? AppColors.accent : AppColors.muted
            }
            Item {
                visible: tile.iconName.length > 0
                width: 1
                height: 4
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: tile.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                font.bold: true
                lineHeightMode: Text.FixedHeight
                lineHeight: 13 * 1.4
                color: tile.selected ? AppColors.primaryPale : AppColors.text
                Accessible.ignored: true
            }
            Label {
                visible: tile.sublabel.length > 0
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: tile.sublabel
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 12
                lineHeightMode: Text.FixedHeight
                lineHeight: 12 * 1.4
                color: tile.selected ? AppColors.primaryLight : AppColors.muted
                Accessible.ignored: true
            }
        }
    }
}
