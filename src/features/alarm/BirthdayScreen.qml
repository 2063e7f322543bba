import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// The full-screen birthday greeting: a pulsing cake, the greeting with the user's name, the age reached, one of
// five wishes and a thank-you button, under four bursts of confetti. Rung by the birthday alarm (`alarm` set),
// its button also stops the alarm; opened by the shell's greeting, it only closes.
FocusScope {
    id: screen
    objectName: "birthdayScreen"
    focus: true

    property var alarm: ({})
    readonly property alias controller: page
    signal closeRequested()

    BirthdayPage {
        id: page
        alarm: screen.alarm || ({})
        onCloseRequested: screen.closeRequested()
    }

    // Bursts at 300, 1400, 2500 and 3600 ms after opening; the first one also asks for a vibration.
    property int bursts: 0
    Timer {
        id: burstTimer
        interval: 300
        onTriggered: {
            confetti.celebrate(screen.bursts === 0)
            screen.bursts += 1
            if (screen.bursts < 4) {
                interval = 1100
                start()
            }
        }
    }
    Component.onCompleted: {
        page.opened()
        burstTimer.start()
    }

    ConfettiRain {
        id: confetti
        anchors.fill: parent

        ColumnLayout {
            anchors.centerIn: parent
            width: Math.min(screen.width - 48, 460)
            spacing: 0

            Label {
                id: cake
                objectName: "birthdayCake"
                Layout.alignment: Qt.AlignHCenter
                text: "🎂"
                textFormat: Text.PlainText
                font.pixelSize: 110
                SequentialAnimation on scale {
                    loops: Animation.Infinite
                    running: screen.visible
                    NumberAnimation { from: 0.92; to: 1.08; duration: 1400; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 1.08; to: 0.92; duration: 1400; easing.type: Easing.InOutQuad }
                }
            }
            Label {
                objectName: "birthdayTitle"
                Layout.fillWidth: true
                Layout.topMargin: 12
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.title
                textFormat: Text.PlainText
                color: AppColors.text
                font.pixelSize: 28
                font.bold: true
            }
            Label {
                objectName: "birthdayAge"
                Layout.fillWidth: true
                Layout.topMargin: 8
                visible: text.length > 0
                horizontalAlignment: Text.AlignHCenter
                text: page.ageLine
                textFormat: Text.PlainText
                color: AppColors.progressText
                font.pixelSize: 18
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 20
                implicitHeight: wishText.implicitHeight + 32
                radius: 16
                color: Qt.rgba(AppColors.panel.r, AppColors.panel.g, AppColors.panel.b, 0.92)
                border.color: AppColors.accent
                border.width: 1.4
                Label {
                    id: wishText
                    objectName: "birthdayWish"
                    anchors.fill: parent
                    anchors.margins: 16
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    text: page.wish
                    textFormat: Text.PlainText
                    color: AppColors.text
                    font.pixelSize: 16
                    lineHeight: 1.9
                }
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 16
                horizontalAlignment: Text.AlignHCenter
                text: page.texts.signOff
                textFormat: Text.PlainText
                color: AppColors.muted
            }
        }

        Button {
            id: thanks
            objectName: "birthdayThanks"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 32
            width: Math.min(screen.width - 48, 460)
            enabled: !page.finished
            highlighted: true
            topInset: 0
            bottomInset: 0
            Material.accent: AppColors.accent
            text: page.texts.thanks
            font.pixelSize: 18
            background: Rectangle {
                implicitHeight: 52
                radius: 12
                color: thanks.down ? Qt.darker(AppColors.accent, 1.15)
                     : thanks.hovered ? Qt.lighter(AppColors.accent, 1.08) : AppColors.accent
                border.color: thanks.visualFocus ? AppColors.text : "transparent"
                border.width: 2
            }
            contentItem: Item {
                implicitWidth: thanksRow.implicitWidth
                implicitHeight: thanksRow.implicitHeight
                Row {
                    id: thanksRow
                    anchors.centerIn: parent
                    spacing: 8
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "favorite"
                        filled: true
                        color: "white"
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: thanks.text
                        textFormat: Text.PlainText
                        color: "white"
                        font: thanks.font
                    }
                }
            }
            onClicked: page.close()
        }
    }
}
