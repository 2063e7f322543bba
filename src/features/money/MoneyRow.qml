import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// One transaction: the kind's badge, the note (or the kind) with the kind under it, the unsent mark and the
// signed amount in the kind's colour. A tap opens it in the sheet.
Rectangle {
    id: row
    property string title
    property string kindLabel
    property bool deposit: true
    property string amount
    property bool unsent: false
    signal tapped()

    readonly property color tint: deposit ? AppColors.accent : AppColors.danger
    radius: 14
    color: AppColors.panel
    implicitHeight: layout.implicitHeight + 20

    FocusTarget {
        name: [row.title, row.kindLabel, row.amount].filter((part) => part.length > 0)
            .map((part) => DisplayText.isolated(part)).join("، ")
        radius: row.radius
        onActivated: row.tapped()
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        // A drag that no view took over (a page or list already at its end) is no tap.
        property point pressedAt
        onPressed: (mouse) => pressedAt = Qt.point(mouse.x, mouse.y)
        onClicked: (mouse) => {
            const limit = Qt.styleHints.startDragDistance
            if (Math.abs(mouse.x - pressedAt.x) <= limit && Math.abs(mouse.y - pressedAt.y) <= limit)
                row.tapped()
        }
    }
    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 10
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 12
        Rectangle {
            implicitWidth: 38
            implicitHeight: 38
            radius: 19
            color: row.deposit ? AppColors.primaryDark : AppColors.failedBg
            Icon {
                anchors.centerIn: parent
                name: row.deposit ? "south_west" : "north_east"
                size: 20
                color: row.tint
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "rowTitle"
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: AppColors.text
            }
            Label {
                text: row.kindLabel
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: AppColors.muted
            }
        }
        UnsentMark {
            visible: row.unsent
        }
        SignedAmount {
            objectName: "rowAmount"
            amount: row.amount
            font.bold: true
            font.pixelSize: 15
            color: row.tint
        }
    }
}
