import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// A task the assistant changed: live while the planner has it (with its edit and, for a new one, cancel
// button), grey and struck through once it is gone.
Item {
    id: card
    objectName: "changeCard"
    property var changeValue
    property string editTip
    property string undoTip
    property alias state: presenter

    ChatChangeCard {
        id: presenter
        planner: App.planner
        change: card.changeValue
    }

    implicitHeight: frame.height + 8

    Rectangle {
        id: frame
        width: parent.width
        height: row.implicitHeight + 20
        radius: 12
        color: AppColors.panel
        border.color: presenter.live ? AppColors.accent : AppColors.border

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.margins: 10
            spacing: 10

            Icon {
                Layout.alignment: Qt.AlignTop
                name: presenter.icon
                size: 22
                color: presenter.live ? AppColors.accent : "#6B7280"
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "cardTitle"
                    Layout.fillWidth: true
                    text: presenter.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.weight: Font.Bold
                    font.strikeout: !presenter.live
                    color: presenter.live ? AppColors.text : AppColors.muted
                }
                Label {
                    objectName: "cardDetail"
                    Layout.fillWidth: true
                    text: presenter.detail
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: AppColors.primaryPale
                }
                RowLayout {
                    spacing: 4
                    Icon {
                        name: presenter.study ? "school" : "wb_sunny"
                        size: 13
                        color: AppColors.muted
                    }
                    Label {
                        text: presenter.planText
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: AppColors.muted
                    }
                }
            }
            IconButton {
                objectName: "cardEdit"
                Layout.alignment: Qt.AlignTop
                visible: presenter.canEdit
                iconName: "edit"
                iconColor: AppColors.primaryLight
                tip: card.editTip
                onClicked: ApplicationWindow.window.openTaskEditor(presenter.taskId, presenter.dayKey, "")
            }
            IconButton {
                objectName: "cardCancel"
                Layout.alignment: Qt.AlignTop
                visible: presenter.canCancel
                iconName: "undo"
                iconColor: AppColors.danger
                tip: card.undoTip
                onClicked: {
                    const message = presenter.cancel()
                    if (message.length > 0)
                        Messages.showMessage(message)
                }
            }
        }
    }
}
