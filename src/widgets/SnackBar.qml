import QtQuick
import QtQuick.Controls
import Vorela

// The one-line message at the bottom of the window. A new message replaces the one showing at once.
Item {
    id: bar
    property string text
    property int duration: 4000
    // Room kept free at the bottom (the shell's bottom bar), so the message floats above it.
    property real bottomInset: 0
    readonly property bool showing: box.visible

    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    height: box.height + 24 + bottomInset
    z: 1000

    function show(message) {
        timer.stop()
        box.visible = false
        bar.text = message
        box.visible = true
        timer.restart()
    }
    function hide() {
        timer.stop()
        box.visible = false
    }

    Connections {
        target: Messages
        function onMessageRequested(text) { bar.show(text) }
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
        width: Math.min(bar.width - 24, Math.max(label.implicitWidth + 32, 280))
        height: label.implicitHeight + 28
        radius: 12
        color: AppColors.surfaceRaised
        border.color: AppColors.border
        Label {
            id: label
            objectName: "snackBarText"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            verticalAlignment: Text.AlignVCenter
            text: bar.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppColors.text
        }
    }
}
