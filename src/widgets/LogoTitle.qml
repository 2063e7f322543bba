import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Vorela

// The app bar's title: the logo, rounded, and the title cut with an ellipsis.
RowLayout {
    id: row
    property string title
    spacing: 10

    Canvas {
        id: logo
        Layout.preferredWidth: 32
        Layout.preferredHeight: 32
        readonly property string source: "qrc:/assets/images/logo.jpg"
        Component.onCompleted: loadImage(source)
        onImageLoaded: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            if (!isImageLoaded(source))
                return
            ctx.beginPath()
            ctx.roundedRect(0, 0, width, height, 8, 8)
            ctx.clip()
            ctx.drawImage(source, 0, 0, width, height)
        }
    }
    Label {
        Layout.fillWidth: true
        text: row.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: AppColors.text
        font.pixelSize: 16
        font.bold: true
    }
}
