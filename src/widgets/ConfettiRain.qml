import QtQuick
import Vorela

// A short burst of confetti falling from just above the top edge over the content. `celebrate()` starts one
// burst of 700 ms; particles already in flight fall out of view by themselves.
Item {
    id: rain
    default property alias content: holder.data
    readonly property int burstMs: 700
    readonly property bool bursting: burstTimer.running
    readonly property var colours: ["#0CA678", "#059669", "#34D399", "#A7F3D0", "#F59E0B", "#FDE68A"]

    // The desktop has no vibration, so `vibrate` has no effect here.
    function celebrate(vibrate) {
        particles.active = true
        if (!particles.item)
            return
        particles.item.reset()
        particles.item.running = true
        burstTimer.restart()
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    Timer {
        id: burstTimer
        interval: rain.burstMs
        // Flight time of the slowest particle after the burst ends, then the system stops.
        onTriggered: settle.restart()
    }
    Timer {
        id: settle
        interval: 6000
        onTriggered: if (particles.item) particles.item.running = false
    }

    Loader {
        id: particles
        anchors.fill: parent
        active: false
        source: "ConfettiParticles.qml"
        onLoaded: {
            item.colours = Qt.binding(() => rain.colours)
            item.emitting = Qt.binding(() => burstTimer.running)
        }
    }
}
