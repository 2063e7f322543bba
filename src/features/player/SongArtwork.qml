import QtQuick
import QtQuick.Shapes
import Vorela

// A song's square picture: the cover embedded in its file, decoded at the size shown; without one the
// placeholder, a diagonal gradient from the dark primary at the top left to the raised surface at the bottom
// right, with a note.
Item {
    id: art
    property var song
    // The song's file address (from `song` unless given): its embedded cover is shown. Held as an address, not
    // a text: rows that fill anew with every keystroke of a search then make no script texts to collect.
    property url uri: song && song.uri ? song.uri : ""
    property real size: 48
    property real radiusSize: 10
    // A soft accent halo around it (the large artwork of now playing).
    property bool glow: false
    width: size
    height: size
    implicitWidth: size
    implicitHeight: size

    Repeater {
        model: art.glow ? 4 : 0
        Rectangle {
            required property int index
            readonly property real spread: 2 + (index + 1) * 9
            x: -spread
            y: -spread
            width: art.size + 2 * spread
            height: art.size + 2 * spread
            radius: art.radiusSize + spread
            color: "transparent"
            border.width: 9
            border.color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.25 / (index + 1.5))
        }
    }
    Shape {
        anchors.fill: parent
        // Smooth edges (the default renderer draws them unsmoothed).
        antialiasing: true
        layer.enabled: art.size >= 90
        layer.samples: 4
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: art.size; y2: art.size
                GradientStop { position: 0; color: AppColors.primaryDark }
                GradientStop { position: 1; color: AppColors.surfaceRaised }
            }
            startX: art.radiusSize; startY: 0
            PathLine { x: art.size - art.radiusSize; y: 0 }
            PathArc { x: art.size; y: art.radiusSize; radiusX: art.radiusSize; radiusY: art.radiusSize }
            PathLine { x: art.size; y: art.size - art.radiusSize }
            PathArc { x: art.size - art.radiusSize; y: art.size; radiusX: art.radiusSize; radiusY: art.radiusSize }
            PathLine { x: art.radiusSize; y: art.size }
            PathArc { x: 0; y: art.size - art.radiusSize; radiusX: art.radiusSize; radiusY: art.radiusSize }
            PathLine { x: 0; y: art.radiusSize }
            PathArc { x: art.radiusSize; y: 0; radiusX: art.radiusSize; radiusY: art.radiusSize }
        }
    }
    Icon {
        anchors.centerIn: parent
        name: "music_note"
        filled: true
        size: art.size * 0.45
        color: AppColors.accent
    }
    RoundedPicture {
        id: cover
        objectName: "songCover"
        anchors.fill: parent
        cornerRadius: art.radiusSize
        embeddedIn: App.musicLibrary && App.musicLibrary.offersCovers ? art.uri : ""
        visible: ready
    }
}
