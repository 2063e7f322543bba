import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// The week's columns of the current space: each band with the number of its tasks, added, edited (a tap) and
// deleted (after a confirmation). Every change goes through the planner, so the week grid follows at once.
Rectangle {
    id: page
    signal closeRequested()
    property alias model: columnsModel
    property alias dialog: columnDialog
    property alias confirmation: confirmDelete

    color: "transparent"
    // Escape leaves the page, as its back button does (an open dialog takes its own Escape first).
    Keys.onEscapePressed: page.closeRequested()

    ColumnsModel {
        id: columnsModel
        objectName: "columnsModel"
        planner: App.planner
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 8
            spacing: 4
            IconButton {
                objectName: "closeColumns"
                iconName: "arrow_forward"
                tip: ShellTexts.closePage
                onClicked: page.closeRequested()
            }
            Label {
                objectName: "columnsTitle"
                Layout.fillWidth: true
                text: columnsModel.screenTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppColors.text
                font.pixelSize: 18
                font.bold: true
            }
        }

        PlainListView {
            id: list
            objectName: "columnsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            topMargin: 12
            bottomMargin: 100
            spacing: 8
            model: columnsModel

            header: Column {
                x: 16
                width: list.width - 32
                Label {
                    width: parent.width
                    text: columnsModel.texts.explanation
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    lineHeight: 1.7
                    color: AppColors.muted
                    font.pixelSize: 13
                }
                Item { width: 1; height: 12 }
                Label {
                    objectName: "noColumns"
                    visible: columnsModel.empty
                    width: parent.width
                    topPadding: 40
                    bottomPadding: 40
                    horizontalAlignment: Text.AlignHCenter
                    text: columnsModel.texts.empty
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppColors.muted
                }
            }

            delegate: Rectangle {
                id: card
                required property string columnId
                required property string title
                required property string subtitle
                required property string countText
                required property string space
                objectName: "column_" + columnId
                x: 16
                width: list.width - 32
                implicitHeight: row.implicitHeight + 20
                radius: 12
                color: AppColors.surfaceRaised

                FocusTarget {
                    name: [card.title, card.subtitle, card.countText].filter((part) => part.length > 0)
                        .map((part) => DisplayText.isolated(part)).join("، ")
                    onActivated: columnDialog.openEdit(card.columnId)
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: columnDialog.openEdit(card.columnId)
                }
                RowLayout {
                    id: row
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    spacing: 12
                    Icon {
                        name: "schedule"
                        size: 22
                        color: AppColors.accent
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: card.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: AppColors.text
                            font.bold: true
                        }
                        Label {
                            visible: card.subtitle.length > 0
                            Layout.fillWidth: true
                            text: card.subtitle
                            textFormat: Text.PlainText
                            color: AppColors.primaryPale
                            font.pixelSize: 13
                        }
                    }
                    Label {
                        objectName: "columnCount"
                        text: card.countText
                        textFormat: Text.PlainText
                        color: "#6B7280"
                        font.pixelSize: 12
                    }
                    IconButton {
                        objectName: "deleteColumn"
                        iconName: "delete"
                        iconColor: AppColors.danger
                        tip: columnsModel.texts.remove
                        onClicked: confirmDelete.ask(card.columnId)
                    }
                }
            }
        }
    }

    PlannerFab {
        objectName: "newColumnButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        label: columnsModel.texts.newColumn
        onClicked: columnDialog.openNew(columnsModel.space)
    }

    ColumnDialog {
        id: columnDialog
        objectName: "columnDialog"
        parent: Overlay.overlay
    }

    Dialog {
        id: confirmDelete
        objectName: "confirmDelete"
        property string columnId
        function ask(id) {
            columnId = id
            open()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 32 : 400, 420)
        modal: true
        title: columnsModel.texts.deleteTitle
        Material.accent: AppColors.accent
        contentItem: Label {
            LayoutMirroring.enabled: true
            text: columnsModel.deleteQuestion(confirmDelete.columnId)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppColors.textSoft
        }
        footer: DialogButtonBox {
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            Button {
                objectName: "cancelDelete"
                text: columnsModel.texts.cancel
                flat: true
                onClicked: confirmDelete.close()
            }
            Button {
                objectName: "confirmDeleteButton"
                flat: true
                contentItem: Label {
                    text: columnsModel.texts.remove
                    textFormat: Text.PlainText
                    color: AppColors.danger
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: {
                    const id = confirmDelete.columnId
                    confirmDelete.close()
                    columnsModel.deleteColumn(id)
                }
            }
        }
    }
}
