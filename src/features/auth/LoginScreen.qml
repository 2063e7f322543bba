import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// Sign-in with a mobile number and the one-time code the service sends: the phone step, then the code step
// with the resend countdown. Enter submits the step; nothing is sent twice while a request runs.
FocusScope {
    id: screen
    objectName: "loginScreen"
    property alias controller: login

    LoginController {
        id: login
        onStepChanged: Qt.callLater(screen.focusStep)
        onCodeCleared: {
            if (codeStep.item)
                codeStep.item.field.text = ""
        }
    }

    function focusStep() {
        if (!phoneField || !codeStep)
            return // the screen went (signed in) before the call came
        if (login.codeStep) {
            if (codeStep.item)
                codeStep.item.field.forceActiveFocus()
        } else {
            phoneField.forceActiveFocus()
        }
    }
    Component.onCompleted: Qt.callLater(focusStep)

    AppBackground {
        anchors.fill: parent
        darkOverlay: 0.85

        Flickable {
            id: scroller
            anchors.fill: parent
            contentWidth: width
            contentHeight: Math.max(height, column.implicitHeight + 48)
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                width: Math.min(scroller.width - 48, 420)
                x: (scroller.width - width) / 2
                y: Math.max(24, (scroller.contentHeight - implicitHeight) / 2)
                spacing: 14

                RoundedImage {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 220
                    Layout.preferredHeight: 220
                    cornerRadius: 24
                    source: "qrc:/assets/images/logo.jpg"
                }
                Label {
                    objectName: "loginTitle"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    text: login.title
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: AppColors.text
                    font.pixelSize: 24
                    font.bold: true
                }
                Label {
                    objectName: "loginSubtitle"
                    Layout.fillWidth: true
                    text: login.subtitle
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: AppColors.muted
                    lineHeight: 1.4
                }
                // Why the user has to sign in again, when the service ended the session.
                Label {
                    objectName: "sessionEndedNotice"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: App.session ? App.session.endedNotice : ""
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: AppColors.progress
                }

                // The phone step.
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: !login.codeStep
                    spacing: 14

                    TextField {
                        id: phoneField
                        objectName: "phoneField"
                        Layout.fillWidth: true
                        maximumLength: 14
                        placeholderText: LoginTexts.phoneHint
                        inputMethodHints: Qt.ImhDialableCharactersOnly
                        horizontalAlignment: TextInput.AlignHCenter
                        // A number is written left to right, its icon before it on the left.
                        LayoutMirroring.enabled: false
                        LayoutMirroring.childrenInherit: true
                        font.pixelSize: 18
                        font.letterSpacing: 2
                        leftPadding: 44
                        rightPadding: 44
                        placeholderTextColor: "transparent"
                        FieldHint {}
                        Icon {
                            anchors.left: parent.left
                            anchors.leftMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            name: "smartphone"
                            color: AppColors.muted
                        }
                        onAccepted: login.requestCode(text)
                    }
                    BusyButton {
                        objectName: "requestCodeButton"
                        Layout.fillWidth: true
                        text: LoginTexts.requestButton
                        busy: login.busy
                        onClicked: login.requestCode(phoneField.text)
                    }
                }

                // The code step, made when it is first shown (most starts end at the phone step).
                Loader {
                    id: codeStep
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: login.codeStep
                    active: login.codeStep || item !== null
                    sourceComponent: codeStepParts
                }
            }
        }
    }

    Component {
        id: codeStepParts
        ColumnLayout {
            property alias field: codeField
            spacing: 14

            TextField {
                id: codeField
                objectName: "codeField"
                Layout.fillWidth: true
                maximumLength: login.codeLength
                placeholderText: login.codeHint
                inputMethodHints: Qt.ImhDigitsOnly
                horizontalAlignment: TextInput.AlignHCenter
                LayoutMirroring.enabled: false
                font.pixelSize: 26
                font.bold: true
                font.letterSpacing: 10
                placeholderTextColor: "transparent"
                FieldHint { objectName: "codeHint" }
                onTextEdited: {
                    const shown = login.codeEdited(text)
                    if (shown !== text)
                        text = shown
                }
                onAccepted: login.verify(text)
            }
            BusyButton {
                objectName: "verifyButton"
                Layout.fillWidth: true
                text: LoginTexts.verifyButton
                busy: login.busy
                onClicked: login.verify(codeField.text)
            }
            RowLayout {
                Layout.fillWidth: true
                Button {
                    objectName: "changeNumberButton"
                    flat: true
                    text: LoginTexts.changeNumber
                    onClicked: login.changeNumber()
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "resendButton"
                    flat: true
                    text: login.resendLabel
                    enabled: login.canResend
                    onClicked: login.requestCode(phoneField.text)
                }
            }
        }
    }
}
