import QtQuick
import QtQuick.Particles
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
        confettiSystem.reset()
        confettiSystem.running = true
        burstTimer.restart()
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    ParticleSystem {
        id: confettiSystem
        anchors.fill: parent
        running: false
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
        onTriggered: confettiSystem.running = false
    }

    ItemParticle {
        system: confettiSystem
        fade: false
        delegate: Rectangle {
            width: 7 + Math.random() * 6
            height: 5 + Math.random() * 3
            color: rain.colours[Math.floor(Math.random() * rain.colours.length)]
            rotation: Math.random() * 360
        }
    }

    // Five emitters across the top, by horizontal alignment (-1 the left edge, 1 the right), each aimed down
    // and tilted slightly to one side.
    Repeater {
        model: [
            { align: -0.85, tilt: 0.12 }, { align: -0.4, tilt: -0.12 }, { align: 0.0, tilt: 0.12 },
            { align: 0.4, tilt: -0.12 }, { align: 0.85, tilt: 0.12 }
        ]
        delegate: Emitter {
            required property var modelData
            system: confettiSystem
            x: (modelData.align + 1) / 2 * rain.width
            y: -0.025 * rain.height
            width: 1
            height: 1
            enabled: burstTimer.running
            // A batch of four on about a third of the frames.
            emitRate: 0.35 * 4 * 60
            lifeSpan: 5000
            velocity: AngleDirection {
                angle: 90 + modelData.tilt * 180 / Math.PI
                angleVariation: 30
                magnitude: 480
                magnitudeVariation: 240
            }
        }
    }
    Gravity {
        system: confettiSystem
        anchors.fill: parent
        angle: 90
        magnitude: 650
    }
    Friction {
        system: confettiSystem
        anchors.fill: parent
        factor: 3.6
    }
}
