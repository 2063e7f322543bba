import QtQuick
import Vorela

// A song's square picture. The desktop folder offers no covers, so it is always the placeholder: a diagonal
// gradient with a note.
Rectangle {
    id: art
    property var song
    property real size: 48
    property real radiusSize: 10
    width: size
    height: size
    radius: radiusSize
    clip: true
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: AppColors.primaryDark }
        GradientStop { position: 1; color: AppColors.accent }
    }
    Icon {
        anchors.centerIn: parent
        name: "music_note"
        filled: true
        size: art.size * 0.5
        color: "#ffffff"
        opacity: 0.85
    }
}
