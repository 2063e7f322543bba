import QtQuick
import QtQuick.Controls
// The style's controls by name (the same ones QtQuick.Controls gives at run time): the compiler then knows the
// labels' properties and compiles their bindings, enum values included, instead of looking each up at run time.
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// The two-option switch of the active space in the app bar. The new space is in force at once: the switch
// calls the controller without waiting for the store. Its options are one stop of the Tab chain (the chosen
// one); the arrows move between them in the reading direction without choosing, Space or Enter chooses.
Rectangle {
    id: root
    objectName: "spaceSwitch"
    readonly property var controller: App.space
    readonly property string current: controller ? controller.space : "daily"

    implicitWidth: options.implicitWidth + 6
    implicitHeight: options.implicitHeight + 6
    radius: 22
    color: AppColors.surfaceRaised
    border.color: AppColors.border
    border.width: 1

    function iconFor(name) {
        return name === "study" ? "school" : "wb_sunny"
    }

    Row {
        id: options
        anchors.centerIn: parent
        Repeater {
            id: choices
            model: root.controller ? root.controller.options : []
            delegate: AbstractButton {
                id: option
                required property var modelData
                required property int index
                readonly property bool selected: modelData.name === root.current
                readonly property bool tabStop: activeFocus || selected
                                                || (index === 0 && !root.controller.options.some(
                                                        (entry) => entry.name === root.current))
                function stepInGroup(forward) {
                    const next = choices.itemAt(index + (forward ? 1 : -1))
                    return next !== null && KeyboardFocus.focusItem(next)
                }
                Keys.onLeftPressed: (event) => event.accepted = stepInGroup(mirrored)
                Keys.onRightPressed: (event) => event.accepted = stepInGroup(!mirrored)
                objectName: "spaceOption_" + modelData.name
                focusPolicy: tabStop ? Qt.StrongFocus : Qt.ClickFocus
                implicitWidth: content.implicitWidth + 20
                implicitHeight: content.implicitHeight + 12
                padding: 0
                checkable: false
                checked: selected

                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.checkable: true
                Accessible.checked: selected
                Accessible.onPressAction: clicked()

                onClicked: {
                    if (!selected && root.controller)
                        root.controller.selectByName(modelData.name)
                }
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()

                background: Rectangle {
                    radius: 18
                    color: option.selected ? AppColors.accent : "transparent"
                    Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.OutCubic } }
                }
                FocusFrame {
                    radius: 18
                }
                contentItem: Item {
                    implicitWidth: content.implicitWidth
                    implicitHeight: content.implicitHeight
                    RowLayout {
                        id: content
                        anchors.centerIn: parent
                        spacing: 4
                        property color tint: option.selected ? "black" : AppColors.muted
                        Behavior on tint { ColorAnimation { duration: 200; easing.type: Easing.OutCubic } }
                        Icon {
                            name: root.iconFor(option.modelData.name)
                            size: 16
                            color: content.tint
                        }
                        Label {
                            text: option.modelData.shortLabel
                            textFormat: Text.PlainText
                            font.pixelSize: 13 // 12.5 rounded: pixel sizes are whole
                            font.bold: true
                            color: content.tint
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }
    }
}
