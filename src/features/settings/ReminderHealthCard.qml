import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// When reminders can ring here, and a try of an alarm and of a notification 10 s ahead. Not healthy (and
// highlighted) while a reminder permission is missing or no notification server answers on this desktop.
SectionCard {
    id: card
    objectName: "reminderHealthCard"
    required property var model
    property alias health: healthState
    title: SettingsTexts.healthTitle
    icon: "alarm"
    highlighted: !healthState.healthy
    trailing: Component {
        Icon {
            objectName: healthState.healthy ? "healthyMark" : "unhealthyMark"
            name: healthState.healthy ? "check_circle" : "warning"
            filled: true
            size: 20
            color: healthState.healthy ? AppColors.accent : AppColors.progress
            Accessible.name: healthState.healthy ? SettingsTexts.healthyMark : SettingsTexts.unhealthyMark
        }
    }

    ReminderHealth {
        id: healthState
    }

    ColumnLayout {
        width: parent.width
        spacing: 10
        Label {
            objectName: "healthNote"
            Layout.fillWidth: true
            text: SettingsTexts.healthNote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeight: 1.6
            color: AppColors.muted
        }
        // Permissions the platform reports as missing, each with a button that asks for it.
        Repeater {
            model: healthState.permissions
            delegate: RowLayout {
                required property var modelData
                visible: !modelData.granted
                Layout.fillWidth: true
                spacing: 8
                Icon {
                    name: "error"
                    size: 18
                    color: AppColors.progress
                }
                Label {
                    Layout.fillWidth: true
                    text: modelData.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppColors.text
                }
                Button {
                    flat: true
                    text: SettingsTexts.askPermission
                    onClicked: healthState.request(modelData.key)
                }
            }
        }
        // No notification server: nothing here can change that, so there is no settings button.
        RowLayout {
            objectName: "notificationsOffRow"
            visible: !healthState.notificationsOn
            Layout.fillWidth: true
            spacing: 8
            Icon {
                name: "notifications_off"
                size: 18
                color: AppColors.progress
            }
            Label {
                Layout.fillWidth: true
                text: SettingsTexts.notificationsOff
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppColors.text
            }
        }
        OutlineAction {
            objectName: "testAlarmButton"
            Layout.fillWidth: true
            iconName: "alarm"
            text: SettingsTexts.testAlarm
            onClicked: card.model.testAlarm()
        }
        OutlineAction {
            objectName: "testNotificationButton"
            Layout.fillWidth: true
            iconName: "notifications_active"
            text: SettingsTexts.testNotification
            onClicked: card.model.testNotification()
        }
    }
}
