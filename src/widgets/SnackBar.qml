import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The one-line message at the bottom of the window. A new message replaces the one showing at once. A message
// with an action stays until the user acts on it or closes it; one without closes by itself.
Item {
    id: bar
    property string text
    property int duration: 4000
    property string actionText
    property var pendingAction: null
    // Room kept free at the bottom (the shell's bottom bar), so the message floats above it.
    property real bottomInset: 0
    readonly property bool showing: box.visible

    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    height: box.height + 24 + bottomInset
    z: 1000

    function show(message, durationMs) {
        timer.stop()
        box.visible = false
        bar.actionText = ""
        bar.pendingAction = null
        bar.text = message
        timer.interval = durationMs > 0 ? durationMs : bar.duration
        box.visible = true
        timer.restart()
    }
    // `action` is called once when the user taps `label`.
    function showAction(message, label, action) {
        timer.stop()
        box.visible = false
        bar.text = message
        bar.actionText = label
        bar.pendingAction = action
        box.visible = true
    }
    function hide() {
        timer.stop()
        box.visible = false
        bar.pendingAction = null
    }
    function act() {
        const action = bar.pendingAction
        hide()
        if (typeof action === "function")
            action()
    }

    Connections {
        target: Messages
        function onMessageRequested(text, durationMs) { bar.show(text, durationMs) }
        function onActionMessageRequested(text, actionLabel, action) { bar.showAction(text, actionLabel, action) }
        function onHideRequested() { bar.hide() }
    }
    Timer {
        id: timer
        interval: bar.duration
        onTriggered: box.visible = false
    }
    Rectangle {
        id: box
        objectName: "snackBarBox"
        visible: false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12 + bar.bottomInset
        width: Math.min(bar.width - 24, Math.max(row.implicitWidth + 32, 280))
        height: Math.max(label.implicitHeight + 28, bar.actionText.length > 0 ? 52 : 0)
        radius: 12
        color: AppColors.surfaceRaised
        border.color: AppColors.border
        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: bar.actionText.length > 0 ? 4 : 16
            spacing: 4
            Label {
                id: label
                objectName: "snackBarText"
                Layout.fillWidth: true
                verticalAlignment: Text.AlignVCenter
                text: bar.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppColors.text
            }
            // Loaded by address, so that a start compiles and makes no button for a message nobody sent.
            Loader {
                id: actions
                visible: bar.actionText.length > 0
                active: bar.actionText.length > 0 || item !== null
                source: active ? Qt.resolvedUrl("SnackBarActions.qml") : ""
                onLoaded: item.actionText = Qt.binding(() => bar.actionText)
                Connections {
                    target: actions.item
                    function onActionClicked() { bar.act() }
                    function onCloseClicked() { bar.hide() }
                }
            }
        }
    }
}
