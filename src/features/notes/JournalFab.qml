import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The extended floating button of the journal screens: a pictogram and a bold label on the accent colour.
Button {
    id: fab
    property string label
    property string iconName: "add"

    implicitHeight: 52
    leftPadding: 18
    rightPadding: 20
    Accessible.name: label
    background: Rectangle {
        radius: 16
        color: fab.down ? Qt.darker(AppColors.accent, 1.15) : fab.hovered ? Qt.lighter(AppColors.accent, 1.08)
                                                                      : AppColors.accent
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            radius: parent.radius
            color: Qt.rgba(0, 0, 0, 0.25)
        }
    }
    contentItem: RowLayout {
        spacing: 8
        Icon {
            name: fab.iconName
            size: 22
            color: "black"
        }
        Label {
            text: fab.label
            textFormat: Text.PlainText
            color: "black"
            font.bold: true
        }
    }
}
