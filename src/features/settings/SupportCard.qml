import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The support number (the service's, or the deployment's) with buttons to call it, text it or copy it.
SectionCard {
    id: card
    objectName: "supportCard"
    required property var model
    title: SettingsTexts.supportTitle
    icon: "support_agent"

    ColumnLayout {
        width: parent.width
        spacing: 12
        Label {
            Layout.fillWidth: true
            text: SettingsTexts.supportNote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: AppColors.muted
        }
        Label {
            objectName: "supportNumber"
            Layout.fillWidth: true
            text: card.model.supportDisplay
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            // A number reads left to right in a right-to-left page too.
            LayoutMirroring.enabled: false
            font.pixelSize: 20
            font.bold: true
            font.letterSpacing: 1
            color: AppColors.primaryLight
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            OutlineAction {
                objectName: "supportCall"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                iconName: "call"
                text: SettingsTexts.supportCall
                onClicked: card.model.callSupport()
            }
            OutlineAction {
                objectName: "supportSms"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                iconName: "sms"
                text: SettingsTexts.supportSms
                onClicked: card.model.textSupport()
            }
            OutlineAction {
                objectName: "supportCopy"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                iconName: "content_copy"
                text: SettingsTexts.supportCopy
                onClicked: card.model.copySupport()
            }
        }
    }
}
