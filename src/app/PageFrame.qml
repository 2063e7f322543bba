import QtQuick
import QtQuick.Controls
import Vorela

// A pushed page: its content (a component, or the address of a QML file compiled on first use) at the readable
// width on a box of the background colour. The page takes the keyboard focus when it comes on top, and hands
// it to whichever of its controls asked for it.
FocusScope {
    id: frame
    property Component content
    property url contentSource
    property var contentProperties: ({})
    readonly property Item page: loader.item

    // On top, the focus is on the page's first control, unless one of its controls has taken it already.
    StackView.onActivated: KeyboardFocus.enter(frame)

    Component.onCompleted: {
        if (content)
            loader.sourceComponent = content
        else
            loader.source = contentSource
    }

    Rectangle {
        anchors.fill: parent
        color: AppColors.background
    }
    // A page that shows the app's background picture (it declares `appBackground: true`) has it across the
    // whole frame, not only its readable width.
    AppBackground {
        objectName: "pageBackground"
        anchors.fill: parent
        darkOverlay: 0.78
        visible: loader.item !== null && loader.item.appBackground === true
    }
    ReadableWidth {
        anchors.fill: parent
        Loader {
            id: loader
            anchors.fill: parent
            focus: true
            onLoaded: {
                for (const key in frame.contentProperties)
                    item[key] = frame.contentProperties[key]
                item.focus = true
                // A page that needs all its properties before it starts has them now.
                if (typeof item.pageOpened === "function")
                    item.pageOpened()
            }
        }
    }
}
