import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
// The style's controls by name (the same ones QtQuick.Controls gives at run time): the compiler then knows the
// labels' properties and compiles their bindings, enum values included, instead of looking each up at run time.
import QtQuick.Controls.Material
import Vorela

// The app bar's title: the logo, rounded, and the title cut with an ellipsis.
RowLayout {
    id: row
    property string title
    spacing: 10

    // Decoded at the size it is shown at, off the interface thread.
    RoundedImage {
        Layout.preferredWidth: 32
        Layout.preferredHeight: 32
        cornerRadius: 8
        source: "qrc:/assets/images/logo.jpg"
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
