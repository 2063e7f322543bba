import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// Shown once after sign-in: a greeting by name, how reminders behave on this computer and the permissions they
// need (none on the desktop), and the button that leads on to the planner.
FocusScope {
    id: screen
    objectName: "welcomeScreen"
    signal done()
    // The permission list last read, or null until the first read has answered.
    property var permissions: null
    property bool busy: false
    readonly property bool allGranted: permissions !== null && permissions.every(p => p.granted)

    function refresh() {
        permissions = PermissionService.status()
    }
    function ask(action) {
        busy = true
        try {
            action()
        } finally {
            refresh()
            busy = false
        }
    }
    Component.onCompleted: {
        Qt.callLater(refresh)
        Qt.callLater(() => { if (startButton) startButton.forceActiveFocus() })
    }
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                screen.refresh()
        }
    }

    AppBackground {
        anchors.fill: parent
        darkOverlay: 0.85

        Flickable {
            id: scroller
            anchors.fill: parent
            contentWidth: width
            contentHeight: Math.max(height, column.implicitHeight + 40)
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ColumnLayout {
                id: column
                width: Math.min(scroller.width - 40, 480)
                x: (scroller.width - width) / 2
                y: Math.max(20, (scroller.contentHeight - implicitHeight) / 2)
                spacing: 0

                Label {
                    objectName: "welcomeGreeting"
                    Layout.fillWidth: true
                    text: (App.session.name.length > 0 ? DisplayText.isolated(App.session.name) : "") + WelcomeTexts.greetingEnd
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: 20
                    font.bold: true
                    color: AppColors.text
                }
                Item { implicitHeight: 16 }
                SectionCard {
                    objectName: "permissionsCard"
                    Layout.fillWidth: true
                    title: WelcomeTexts.permissionsTitle
                    icon: "alarm"
                    padding: 16
                    highlighted: !screen.allGranted

                    ColumnLayout {
                        width: parent.width
                        spacing: 8
                        Label {
                            Layout.fillWidth: true
                            text: WelcomeTexts.remindersNote
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 13
                            lineHeight: 1.7
                            color: AppColors.muted
                        }
                        BusyIndicator {
                            Layout.alignment: Qt.AlignHCenter
                            visible: screen.permissions === null
                            running: visible
                            Material.accent: AppColors.accent
                        }
                        Label {
                            objectName: "nothingNeeded"
                            Layout.fillWidth: true
                            visible: screen.permissions !== null && screen.permissions.length === 0
                            text: WelcomeTexts.nothingNeeded
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppColors.primaryPale
                        }
                        Repeater {
                            model: screen.permissions || []
                            delegate: RowLayout {
                                required property var modelData
                                Layout.fillWidth: true
                                spacing: 10
                                Icon {
                                    name: modelData.granted ? "check_circle" : "error_outline"
                                    color: modelData.granted ? AppColors.accent : AppColors.progress
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label {
                                        Layout.fillWidth: true
                                        text: modelData.title
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        color: AppColors.text
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: modelData.detail
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        font.pixelSize: 12
                                        color: AppColors.muted
                                    }
                                }
                                Button {
                                    visible: !modelData.granted
                                    flat: true
                                    enabled: !screen.busy
                                    text: WelcomeTexts.allow
                                    onClicked: screen.ask(() => PermissionService.request(modelData.key))
                                }
                            }
                        }
                        Button {
                            visible: screen.permissions !== null && !screen.allGranted
                            Layout.fillWidth: true
                            enabled: !screen.busy
                            text: WelcomeTexts.allowAll
                            onClicked: screen.ask(() => PermissionService.requestAll())
                        }
                    }
                }
                Item { implicitHeight: 20 }
                Button {
                    id: startButton
                    objectName: "startPlanningButton"
                    Layout.fillWidth: true
                    implicitHeight: 50
                    highlighted: true
                    focus: true
                    Material.accent: AppColors.accent
                    contentItem: RowLayout {
                        spacing: 8
                        Item { Layout.fillWidth: true }
                        Label {
                            text: WelcomeTexts.start
                            textFormat: Text.PlainText
                            color: "black"
                            font.bold: true
                            font.pixelSize: 15
                        }
                        Icon { name: "arrow_back"; color: "black"; size: 20 }
                        Item { Layout.fillWidth: true }
                    }
                    onClicked: screen.done()
                    Keys.onReturnPressed: screen.done()
                    Keys.onEnterPressed: screen.done()
                }
            }
        }
    }
}
