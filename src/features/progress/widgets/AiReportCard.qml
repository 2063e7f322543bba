import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// The card that asks the service for a written analysis of the shown range, streams it in and keeps it. The
// request belongs to the card: when the card goes away, so does a running answer.
Item {
    id: card
    property ProgressViewModel view
    property alias controller: report
    readonly property color green: "#0CA678"

    implicitHeight: section.implicitHeight

    AiReportController {
        id: report
        view: card.view
    }

    SectionCard {
        id: section
        width: parent.width
        title: report.title
        icon: "auto_awesome"
        padding: 16
        highlighted: report.hasText || report.loading

        ColumnLayout {
            width: parent.width
            spacing: 0

            Label {
                objectName: "reportIntro"
                visible: !report.hasText && !report.loading
                Layout.fillWidth: true
                text: report.texts.intro
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeight: 1.7
                font.pixelSize: 13
                color: AppColors.muted
            }
            ReportText {
                objectName: "reportText"
                visible: report.hasText
                Layout.fillWidth: true
                lines: report.lines
            }
            RowLayout {
                objectName: "reportLoading"
                visible: report.loading
                Layout.fillWidth: true
                Layout.topMargin: 10
                spacing: 10
                BusyIndicator {
                    running: report.loading
                    implicitWidth: 18
                    implicitHeight: 18
                    padding: 0
                    Material.accent: card.green
                }
                Label {
                    Layout.fillWidth: true
                    text: report.hasText ? report.texts.writing : report.texts.thinking
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: AppColors.muted
                }
            }
            Label {
                objectName: "reportError"
                visible: report.error.length > 0
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: report.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: "#EF4444"
            }
            RowLayout {
                visible: !report.loading && App.remoteConfig.aiEnabled
                Layout.fillWidth: true
                Layout.topMargin: 12
                spacing: 10
                Button {
                    objectName: "reportRenew"
                    visible: report.hasText
                    flat: true
                    text: report.texts.renew
                    icon.source: ""
                    onClicked: report.ask()
                    contentItem: RowLayout {
                        spacing: 6
                        Icon { name: "refresh"; size: 18; color: card.green }
                        Label {
                            text: report.texts.renew
                            textFormat: Text.PlainText
                            color: card.green
                        }
                    }
                    background: Rectangle {
                        radius: 10
                        color: "transparent"
                        border.color: card.green
                        border.width: 1
                    }
                }
                Label {
                    objectName: "reportTime"
                    visible: report.hasText && report.hasTime
                    text: report.timeText
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: "#6B7280"
                }
                Item {
                    visible: report.hasText
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "reportAsk"
                    visible: !report.hasText
                    Layout.fillWidth: true
                    implicitHeight: 46
                    onClicked: report.ask()
                    Accessible.name: report.texts.ask
                    contentItem: RowLayout {
                        spacing: 8
                        Item { Layout.fillWidth: true }
                        Icon { name: "auto_awesome"; size: 18; color: "white" }
                        Label {
                            text: report.texts.ask
                            textFormat: Text.PlainText
                            font.bold: true
                            color: "white"
                        }
                        Item { Layout.fillWidth: true }
                    }
                    background: Rectangle {
                        radius: 12
                        color: card.green
                    }
                }
            }
            Label {
                objectName: "reportUnavailable"
                visible: !report.loading && !App.remoteConfig.aiEnabled
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: report.texts.unavailable
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: "#6B7280"
            }
        }
    }
}
