import QtQuick
import Vorela

// A pushed page: its content at the readable width on a box of the background colour.
Rectangle {
    id: frame
    property Component content
    property var contentProperties: ({})
    readonly property Item page: loader.item
    color: AppColors.background

    ReadableWidth {
        anchors.fill: parent
        Loader {
            id: loader
            anchors.fill: parent
            sourceComponent: frame.content
            onLoaded: {
                for (const key in frame.contentProperties)
                    item[key] = frame.contentProperties[key]
            }
        }
    }
}
