import QtQuick
import QtQuick.Particles

// The falling confetti of ConfettiRain, made on its first burst (so no particle system is built, or its
// module loaded, for a screen that never celebrates).
Item {
    id: confetti
    property var colours: []
    // The emitters throw while this is true; the system runs while `running` is.
    property bool emitting: false
    property alias running: confettiSystem.running

    function reset() {
        confettiSystem.reset()
    }

    ParticleSystem {
        id: confettiSystem
        anchors.fill: parent
        running: false
    }
    ItemParticle {
        system: confettiSystem
        fade: false
        delegate: Rectangle {
            width: 7 + Math.random() * 6
            height: 5 + Math.random() * 3
            color: confetti.colours[Math.floor(Math.random() * confetti.colours.length)]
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
            x: (modelData.align + 1) / 2 * confetti.width
            y: -0.025 * confetti.height
            width: 1
            height: 1
            enabled: confetti.emitting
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
