import QtQuick
import QtQuick.Layouts

// A rounded card with an optional title row (icon, title) above its content. The content is laid out at the
// card's inner width; the card grows with it.
Rectangle {
    id: card

    property string title
    property string icon
    property color titleColor: "black"
    property color iconColor: titleColor
    property real padding: 14
    default property alias content: body.data

    implicitHeight: body.y + body.height + padding
    radius: 14
    border.width: 1

    RowLayout {
        id: titleRow
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        visible: card.title !== ""
        spacing: 8
        CalendarGlyph {
            visible: card.icon !== ""
            kind: card.icon
            color: card.iconColor
            size: 20
        }
        Text {
            Layout.fillWidth: true
            text: card.title
            textFormat: Text.PlainText
            color: card.titleColor
            font.bold: true
            font.pixelSize: 15
            elide: Text.ElideRight
        }
    }

    Item {
        id: body
        x: card.padding
        y: titleRow.visible ? titleRow.y + titleRow.height + 10 : card.padding
        width: card.width - 2 * card.padding
        height: childrenRect.height
    }
}
