import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The tile's menu: the four statuses, then the stopwatch entries that apply and the pin. `chosen` reports the
// entry: a status name, or "startTimer", "stopTimer", "resetTimer", "pin".
Popup {
    id: menu
    property TaskTilePresenter presenter
    signal chosen(string choice)

    readonly property var entries: {
        const out = []
        const styles = StatusStyles.styles
        for (const status of ["none", "in_progress", "done", "failed"]) {
            const s = styles[status]
            out.push({ key: status, icon: s.icon, filled: s.filled, color: s.color, label: s.label })
        }
        out.push({ key: "divider" })
        if (!presenter)
            return out
        if (presenter.menuStart)
            out.push({ key: "startTimer", icon: "timer", filled: false, color: AppColors.progress, label: TaskTexts.menuStartTimer })
        if (presenter.menuStop)
            out.push({ key: "stopTimer", icon: "stop_circle", filled: false, color: AppColors.progress, label: TaskTexts.menuStopTimer })
        if (presenter.menuReset)
            out.push({ key: "resetTimer", icon: "timer_off", filled: false, color: AppColors.muted, label: TaskTexts.menuResetTimer })
        out.push(presenter.pinned
            ? { key: "pin", icon: "push_pin", filled: false, color: AppColors.primaryLight, label: TaskTexts.menuUnpin }
            : { key: "pin", icon: "push_pin", filled: true, color: AppColors.primaryLight, label: TaskTexts.menuPin })
        return out
    }

    modal: true
    focus: true
    margins: 8
    padding: 6
    width: 240
    background: Rectangle {
        color: AppColors.surface
        radius: 12
        border.color: AppColors.border
    }
    onOpened: list.forceActiveFocus()

    contentItem: FocusScope {
        implicitHeight: list.contentHeight
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        PlainListView {
            id: list
            objectName: "tileMenuList"
            anchors.fill: parent
            interactive: false
            focus: true
            keyNavigationEnabled: true
            model: menu.entries
            currentIndex: 0
            delegate: Item {
                id: entry
                required property var modelData
                required property int index
                readonly property bool divider: modelData.key === "divider"
                objectName: "tileMenu_" + modelData.key
                width: list.width
                height: divider ? 9 : 48
                Accessible.role: divider ? Accessible.Separator : Accessible.MenuItem
                Accessible.name: modelData.label || ""
                Accessible.onPressAction: if (!divider) menu.pick(modelData.key)

                Rectangle {
                    visible: entry.divider
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: AppColors.border
                }
                Rectangle {
                    visible: !entry.divider
                    anchors.fill: parent
                    radius: 8
                    color: AppColors.text
                    opacity: entry.ListView.isCurrentItem && list.activeFocus ? 0.08 : mouse.containsMouse ? 0.05 : 0
                }
                RowLayout {
                    visible: !entry.divider
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 10
                    Icon {
                        name: entry.modelData.icon || ""
                        filled: entry.modelData.filled === true
                        size: 20
                        color: entry.modelData.color || AppColors.text
                    }
                    Label {
                        Layout.fillWidth: true
                        text: entry.modelData.label || ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: AppColors.text
                    }
                }
                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    enabled: !entry.divider
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: menu.pick(entry.modelData.key)
                }
            }
            Keys.onReturnPressed: activate()
            Keys.onEnterPressed: activate()
            Keys.onSpacePressed: activate()
            Keys.onUpPressed: step(-1)
            Keys.onDownPressed: step(1)
            function step(by) {
                let i = currentIndex + by
                if (i >= 0 && i < count && menu.entries[i].key === "divider")
                    i += by
                if (i >= 0 && i < count)
                    currentIndex = i
            }
            function activate() {
                const key = menu.entries[currentIndex].key
                if (key !== "divider")
                    menu.pick(key)
            }
        }
    }

    function pick(key) {
        close()
        chosen(key)
    }
}
