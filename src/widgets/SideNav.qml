import QtQuick
import QtQuick.Controls
// The style's controls by name (the same ones QtQuick.Controls gives at run time): the compiler then knows the
// labels' properties and compiles their bindings, enum values included, instead of looking each up at run time.
import QtQuick.Controls.Material
import Vorela

// The side navigation of wide windows: a list of entries on the panel colour. It holds no selection of its
// own; the caller passes `currentIndex` and handles `selected`. For the keyboard the entries are one stop of the
// Tab chain: Tab lands on the current entry, Up and Down (Home, End) move between them, Enter or Space opens one.
Rectangle {
    id: nav
    // Each item: {label, icon, activeIcon}.
    property var items: []
    property int currentIndex: 0
    signal selected(int index)
    // The entry the Tab chain stops at: the current one, until the arrows move on.
    property int focusIndex: currentIndex
    onCurrentIndexChanged: focusIndex = currentIndex

    function moveFocus(index) {
        if (items.length === 0)
            return
        const next = (index + items.length) % items.length
        const entry = entryRepeater.itemAt(next)
        if (entry)
            entry.forceActiveFocus(Qt.TabFocusReason)
        focusIndex = next
    }

    implicitWidth: 212
    color: AppColors.panel

    Flickable {
        anchors.fill: parent
        anchors.margins: 10
        contentHeight: entries.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: entries
            width: parent.width
            spacing: 4
            Repeater {
                id: entryRepeater
                model: nav.items
                delegate: Rectangle {
                    id: entry
                    required property var modelData
                    required property int index
                    readonly property bool current: index === nav.currentIndex
                    objectName: "sideNavEntry" + index
                    width: entries.width
                    height: Math.max(entryIcon.height, entryLabel.implicitHeight) + 22
                    radius: 12
                    color: current ? AppColors.primaryDark : "transparent"
                    // The entry's colour fades in; under the desktop's reduced motion it changes at once.
                    Behavior on color {
                        enabled: !Motion.reduced
                        ColorAnimation { duration: 200 }
                    }

                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.label
                    Accessible.checkable: true
                    Accessible.checked: current
                    Accessible.focusable: true
                    Accessible.onPressAction: nav.selected(index)

                    // The focused entry stays a stop until the focus leaves it: Qt refuses to drop it while focused.
                    activeFocusOnTab: index === nav.focusIndex || activeFocus
                    Keys.onUpPressed: nav.moveFocus(index - 1)
                    Keys.onDownPressed: nav.moveFocus(index + 1)
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_Home)
                            nav.moveFocus(0)
                        else if (event.key === Qt.Key_End)
                            nav.moveFocus(nav.items.length - 1)
                        else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)
                            nav.selected(index)
                        else
                            return
                        event.accepted = true
                    }
                    FocusFrame {}

                    // Anchored rather than in a layout: ten of these are made with the shell.
                    Icon {
                        id: entryIcon
                        anchors.left: parent.left
                        anchors.leftMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        name: entry.current ? entry.modelData.activeIcon : entry.modelData.icon
                        filled: entry.current
                        size: 22
                        color: entry.current ? AppColors.primaryPale : AppColors.muted
                    }
                    // A plain text in the window's font: a control's label would bring the style's attached
                    // properties and font inheritance to each of the ten.
                    Text {
                        id: entryLabel
                        font.family: "Vazirmatn"
                        font.pixelSize: 14
                        anchors.left: entryIcon.right
                        anchors.leftMargin: 12
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: entry.current ? AppColors.primaryPale : AppColors.muted
                        font.bold: entry.current
                        Accessible.ignored: true
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: nav.selected(entry.index)
                    }
                }
            }
        }
    }
}
