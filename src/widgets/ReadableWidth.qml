import QtQuick
import Vorela

// Keeps its content centred and at most the readable width wide; the content fills the height.
Item {
    id: frame
    default property alias content: holder.data

    Item {
        id: holder
        width: AppLayout.readableWidth(frame.width)
        height: frame.height
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
