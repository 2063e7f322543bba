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
    // The picture is decoded at the size it is shown in device pixels (no larger, so a big photo costs a
    // window's worth of memory). A window being resized decodes it again once, when the size has settled;
    // until the size is known nothing is decoded.
    property size decodeSize: Qt.size(0, 0)
    readonly property bool sized: decodeSize.width > 0 && decodeSize.height > 0
    function fitDecodeSize() {
        const ratio = Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
        const w = Math.ceil(width * ratio), h = Math.ceil(height * ratio)
        if (w > 0 && h > 0 && (w !== decodeSize.width || h !== decodeSize.height))
            decodeSize = Qt.size(w, h)
    }
    function sizeChanged() {
        if (sized)
            resizeSettle.restart()
        else
            fitDecodeSize()
    }
    onWidthChanged: sizeChanged()
    onHeightChanged: sizeChanged()
    Component.onCompleted: fitDecodeSize()
    Timer {
        id: resizeSettle
        interval: 250
        onTriggered: background.fitDecodeSize()
    }

    Rectangle {
        anchors.fill: parent
        color: AppColors.background
    }
    Image {
        id: chosen
        objectName: "backgroundPicture"
        // What it shows, and the size (device pixels) it is decoded to cover: for the tests, as `source` may be
        // the address the picture is decoded through.
        readonly property url picture: background.source
        readonly property size decodedFor: background.decodeSize
        anchors.fill: parent
        // Decoded once the start-up's first frame is up: that frame never waited for the picture, and its
        // decoding took a core from the making of the screens.
        source: background.sized && StartupPhase.settled ? DrawnPictures.address(background.source, background.decodeSize) : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        // A picture from the program or the disk is decoded for decodeSize by the address itself, and its pixels
        // are let go once they are on the graphics side; one from the network is decoded here.
        sourceSize: DrawnPictures.isLocal(background.source) ? undefined : background.decodeSize
    }
    Image {
        id: fallback
        anchors.fill: parent
        visible: chosen.status === Image.Error
        source: visible ? DrawnPictures.address(background.builtIn, background.decodeSize) : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }
    Rectangle {
        anchors.fill: parent
        // Over the plain colour (no picture yet) it would change nothing: left out of those frames.
        visible: chosen.status === Image.Ready || fallback.status === Image.Ready
        color: AppColors.background
        opacity: AppColors.isLight ? 0.92 : background.darkOverlay
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
