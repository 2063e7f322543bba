import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// One dense row of a settings card: the label at its start, the value in the pale primary colour at its end and,
// when the row leads somewhere, a forward chevron.
ItemDelegate {
    id: row
    property string label
    property string value
    property bool leads: true

    Layout.fillWidth: true
    implicitHeight: 44
    padding: 4
    enabled: leads
    hoverEnabled: leads
    Accessible.name: label + (value.length > 0 ? "، " + DisplayText.isolated(value) : "")
    background: Rectangle {
        radius: 10
        color: row.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.10) : "transparent"
    }
    contentItem: RowLayout {
        spacing: 8
        Label {
            text: row.label
            textFormat: Text.PlainText
            color: AppColors.text
        }
        Label {
            objectName: "rowValue"
            Layout.fillWidth: true
            // At the row's end (the left, mirrored), whatever the value's own direction.
            horizontalAlignment: Text.AlignRight
            text: row.value
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: AppColors.primaryPale
            font.pixelSize: 13
        }
        Icon {
            visible: row.leads
            // Forward in a right-to-left page points left.
            name: "chevron_left"
            size: 20
            color: AppColors.muted
        }
    }
}
