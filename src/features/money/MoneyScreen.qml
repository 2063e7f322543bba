import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// The money tab: the balance card with the two totals and the deposit and withdrawal buttons, the unsent
// line, then every transaction under a heading per date, the latest first. A row opens its sheet.
FocusScope {
    id: screen
    property alias model: moneyModel
    property alias sheet: sheet

    MoneyModel {
        id: moneyModel
        objectName: "moneyModel"
        controller: App.money
    }

    PlainListView {
        id: list
        objectName: "moneyList"
        anchors.fill: parent
        readonly property real side: 16
        topMargin: 12
        bottomMargin: 24
        spacing: 8
        clip: true
        model: moneyModel

        header: Column {
            x: list.side
            width: list.width - 2 * list.side
            spacing: 10
            bottomPadding: 8
            SectionCard {
                objectName: "balanceCard"
                width: parent.width
                highlighted: true
                padding: 16
                ColumnLayout {
                    width: parent.width
                    spacing: 6
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: JournalTexts.balance
                        textFormat: Text.PlainText
                        color: AppColors.muted
                    }
                    SignedAmount {
                        objectName: "balanceText"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        amount: moneyModel.balanceText
                        font.pixelSize: 34
                        font.bold: true
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 12
                        color: moneyModel.negative ? AppColors.danger : AppColors.accent
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: JournalTexts.toman
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: AppColors.muted
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        spacing: 10
                        MoneyTotal {
                            objectName: "depositTotal"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            iconName: "south_west"
                            tint: AppColors.accent
                            label: JournalTexts.depositTotal
                            amount: moneyModel.depositTotalText
                        }
                        MoneyTotal {
                            objectName: "withdrawTotal"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            iconName: "north_east"
                            tint: AppColors.danger
                            label: JournalTexts.withdrawTotal
                            amount: moneyModel.withdrawTotalText
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        spacing: 10
                        AccentButton {
                            objectName: "depositButton"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            iconName: "add"
                            text: JournalTexts.depositKind
                            onClicked: sheet.openNew("deposit")
                        }
                        Button {
                            id: withdrawButton
                            objectName: "withdrawButton"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            implicitHeight: 48
                            flat: true
                            Accessible.name: JournalTexts.withdrawKind
                            onClicked: sheet.openNew("withdraw")
                            background: Rectangle {
                                radius: 8
                                color: withdrawButton.down ? Qt.rgba(AppColors.danger.r, AppColors.danger.g, AppColors.danger.b, 0.12) : "transparent"
                                border.color: AppColors.danger
                                border.width: 1.2
                            }
                            contentItem: RowLayout {
                                spacing: 8
                                Item { Layout.fillWidth: true }
                                Icon {
                                    name: "remove"
                                    size: 20
                                    color: AppColors.danger
                                }
                                Label {
                                    text: JournalTexts.withdrawKind
                                    textFormat: Text.PlainText
                                    font.bold: true
                                    font.pixelSize: 15
                                    color: AppColors.danger
                                }
                                Item { Layout.fillWidth: true }
                            }
                        }
                    }
                }
            }
            RowLayout {
                objectName: "moneyUnsent"
                visible: moneyModel.unsentCount > 0
                width: parent.width
                spacing: 8
                Icon {
                    name: "cloud_off"
                    size: 16
                    color: AppColors.muted
                }
                Label {
                    objectName: "moneyUnsentText"
                    Layout.fillWidth: true
                    text: moneyModel.unsentText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: AppColors.muted
                }
            }
        }

        delegate: Item {
            id: entry
            required property var model
            x: list.side
            width: list.width - 2 * list.side
            height: entry.model.kind === "row" ? rowCard.implicitHeight : headingLabel.implicitHeight + 10
            Label {
                id: headingLabel
                objectName: "moneyHeading"
                visible: entry.model.kind === "heading"
                anchors.bottom: parent.bottom
                width: parent.width
                topPadding: 6
                text: entry.model.heading
                textFormat: Text.PlainText
                font.bold: true
                color: AppColors.primaryLight
            }
            MoneyRow {
                id: rowCard
                objectName: "transaction_" + entry.model.transactionId
                visible: entry.model.kind === "row"
                width: parent.width
                title: entry.model.title
                kindLabel: entry.model.kindLabel
                deposit: entry.model.deposit
                amount: entry.model.amountText
                unsent: entry.model.unsent
                onTapped: sheet.openEdit(entry.model.transactionId)
            }
        }

        footer: JournalEmpty {
            objectName: "noMoney"
            x: list.side
            width: list.width - 2 * list.side
            visible: moneyModel.empty
            height: visible ? implicitHeight : 0
            iconName: "account_balance_wallet"
            line: JournalTexts.noMoneyLine
            hint: JournalTexts.noMoneyHint
        }
    }

    TransactionSheet {
        id: sheet
        objectName: "transactionSheet"
        model: moneyModel
    }
}
