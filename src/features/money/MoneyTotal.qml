import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// One total of the balance card: an icon and a label, and the amount in the tile's colour.
Rectangle {
    id: tile
    property string iconName
    property color tint
    property string label
    property string amount

    radius: 12
    color: AppColors.surfaceRaised
    implicitHeight: column.implicitHeight + 20
    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 10
        spacing: 4
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            spacing: 4
            Icon {
                name: tile.iconName
                size: 16
                color: tile.tint
            }
            Label {
                Layout.fillWidth: true
                text: tile.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 12
                color: AppColors.muted
            }
        }
        SignedAmount {
            objectName: "totalAmount"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            amount: tile.amount
            font.bold: true
            font.pixelSize: 16
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            color: tile.tint
        }
    }
}
