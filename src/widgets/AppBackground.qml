import QtQuick
import Vorela

// The chosen background picture behind a screen: scaled to cover, under the background colour laid over it
// (0.92 in the light theme, `darkOverlay` in the dark one). A picture that does not load gives the built-in one.
Item {
    id: background
    property real darkOverlay: 0.78
    default property alias content: holder.data
    readonly property url builtIn: "qrc:/assets/images/bg.jpg"
    readonly property url source: App.appearance ? App.appearance.backgroundSource : builtIn

    Rectangle {
        anchors.fill: parent
        color: AppColors.background
    }
    Image {
        id: chosen
        objectName: "backgroundPicture"
        anchors.fill: parent
        source: background.source
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        // Decoded no larger than a large screen needs.
        sourceSize: Qt.size(2560, 1600)
    }
    Image {
        anchors.fill: parent
        visible: chosen.status === Image.Error
        source: visible ? background.builtIn : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize: Qt.size(2560, 1600)
    }
    Rectangle {
        anchors.fill: parent
        color: AppColors.background
        opacity: AppColors.isLight ? 0.92 : background.darkOverlay
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
