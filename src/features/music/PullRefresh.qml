import QtQuick
import QtQuick.Controls
import Vorela

// Pull to refresh over one library list: drawn past its top (by mouse, touch, or a touchpad flick that runs
// past it) by `distance` or more and let go, the list asks the library to scan its folder again. A round arrow
// follows the pull and turns to the accent once letting go will refresh.
Item {
    id: pull
    property Flickable target
    property real distance: 72
    readonly property real pulled: target ? Math.max(0, -target.verticalOvershoot) : 0
    readonly property bool enough: pulled >= distance
    // A flick past the top without a drag (a touchpad) refreshes when it comes to rest.
    property bool armed: false
    signal refreshRequested()

    function refresh() {
        pull.armed = false
        pull.refreshRequested()
        if (App.musicLibrary)
            App.musicLibrary.load(false)
    }

    objectName: "pullRefresh"
    parent: target
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    y: Math.min(pulled, distance) / 2 - height / 2 + 8
    z: 10
    width: 40
    height: 40
    visible: pulled > 4
    opacity: Math.min(1, pulled / distance)
    Accessible.name: MusicTexts.pullToRefresh

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: AppColors.surfaceRaised
        border.width: 1
        border.color: pull.enough ? AppColors.accent : AppColors.muted3
    }
    Icon {
        anchors.centerIn: parent
        name: "refresh"
        size: 22
        color: pull.enough ? AppColors.accent : AppColors.muted
        rotation: Math.min(pull.pulled, pull.distance) / pull.distance * 300
    }

    Connections {
        target: pull.target
        function onDraggingChanged() {
            if (pull.target.dragging)
                return
            if (pull.enough)
                pull.refresh()
        }
        function onVerticalOvershootChanged() {
            if (!pull.target.dragging && pull.enough)
                pull.armed = true
        }
        function onMovementEnded() {
            if (pull.armed)
                pull.refresh()
        }
    }
}
