import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The quote of the year the service sends, at the top of the settings; takes no space without one.
Item {
    id: card
    objectName: "yearQuoteCard"
    readonly property var config: App.remoteConfig
    visible: config.hasYearQuote
    implicitHeight: visible ? panel.implicitHeight + 12 : 0

    Rectangle {
        id: panel
        width: parent.width
        implicitHeight: column.implicitHeight + 32
        radius: 16
        color: AppColors.primaryDark
        border.width: 1.2
        border.color: AppColors.accent
        Accessible.role: Accessible.StaticText
        Accessible.name: DisplayText.isolated(card.config.yearQuoteTitle) + ": " + DisplayText.isolated(card.config.yearQuoteText)
                         + (card.config.yearQuoteAuthor.length > 0 ? "، " + DisplayText.isolated(card.config.yearQuoteAuthor) : "")

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 6
                Icon {
                    name: "auto_awesome"
                    size: 18
                    color: AppColors.primaryLight
                }
                Label {
                    objectName: "yearQuoteTitle"
                    text: card.config.yearQuoteTitle
                    textFormat: Text.PlainText
                    font.bold: true
                    color: AppColors.primaryLight
                }
            }
            Label {
                objectName: "yearQuoteText"
                Layout.fillWidth: true
                text: "«" + DisplayText.isolated(card.config.yearQuoteText) + "»"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                lineHeight: 1.9
                font.pixelSize: 16
                font.weight: Font.Medium
                color: AppColors.text
            }
            Label {
                objectName: "yearQuoteAuthor"
                visible: card.config.yearQuoteAuthor.length > 0
                Layout.fillWidth: true
                text: "— " + DisplayText.isolated(card.config.yearQuoteAuthor)
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 12
                color: AppColors.primaryPale
            }
        }
    }
}
