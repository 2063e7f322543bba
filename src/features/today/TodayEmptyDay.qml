import QtQuick
import QtQuick.Controls
// The style's controls by name (the same ones QtQuick.Controls gives at run time): the compiler then knows the
// labels' properties and compiles their bindings, enum values included, instead of looking each up at run time.
import QtQuick.Controls.Material
import Vorela

// A day without tasks: an icon of the current space and what to do about it.
Item {
    id: empty
    property bool study: false
    property string title
    property string hint

    implicitHeight: column.implicitHeight + 120
    // A column rather than a column layout: each label is made at its width and laid out once, where a layout
    // has its labels laid out on their own first, again for their natural width, and again at the width it
    // gives them.
    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width, 420)
        spacing: 8
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: empty.study ? "menu_book" : "add_task"
            size: 48
            color: AppColors.muted3
        }
        Label {
            objectName: "emptyTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: empty.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppColors.textSoft
        }
        Label {
            objectName: "emptyHint"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: empty.hint
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppColors.muted
            font.pixelSize: 12
        }
    }
}
