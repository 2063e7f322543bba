import QtQuick
import Vorela

// The signed-in user's round picture; under it (and alone without one) the name's first character, or a leaf.
Item {
    id: avatar
    property real radius: 24
    implicitWidth: 2 * radius
    implicitHeight: 2 * radius

    Rectangle {
        anchors.fill: parent
        radius: avatar.radius
        color: AppColors.primaryDark
    }
    Text {
        objectName: "avatarInitial"
        anchors.centerIn: parent
        text: App.session.initial
        textFormat: Text.PlainText
        color: AppColors.primaryPale
        font.bold: true
        font.pixelSize: 0.8 * avatar.radius
    }
    RoundedImage {
        objectName: "avatarPicture"
        anchors.fill: parent
        circle: true
        source: App.session.avatarUrl
        visible: App.session.avatarUrl.length > 0
    }
}
