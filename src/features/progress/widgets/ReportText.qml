import QtQuick
import QtQuick.Controls
import Vorela

// The service's report laid out line by line: headings in the accent green, other lines in the body colour,
// blank lines as small gaps. Always plain text, wrapped anywhere a long word needs it.
Column {
    id: report
    property var lines: []

    Repeater {
        model: report.lines
        delegate: Item {
            id: line
            required property var modelData
            width: report.width
            readonly property bool heading: modelData.kind === "heading"
            implicitHeight: modelData.kind === "gap" ? 6 : label.implicitHeight + (heading ? 6 : 0) + 2
            Label {
                id: label
                visible: line.modelData.kind !== "gap"
                y: line.heading ? 6 : 0
                width: parent.width
                text: line.modelData.text
                textFormat: Text.PlainText
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                lineHeight: 1.8
                font.pixelSize: line.heading ? 15 : 14
                font.bold: line.heading
                color: line.heading ? AppColors.accent : AppColors.text
            }
        }
    }
}
