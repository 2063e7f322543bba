import QtQuick
import Vorela

// The gates under the ring screens: the forced update, then the session (spinner, login, the signed-in part),
// then the onboarding (profile form, spinner, welcome, main shell). Which one shows is GateRouter's answer.
Item {
    id: gates
    readonly property int route: GateRouter.route

    Loader {
        id: current
        objectName: "gateLoader"
        anchors.fill: parent
        focus: true
        active: gates.route !== GateRouter.Shell
        sourceComponent: {
            switch (gates.route) {
            case GateRouter.ForcedUpdate: return updateScreen
            case GateRouter.Login: return loginScreen
            case GateRouter.Profile: return profileScreen
            case GateRouter.Welcome: return welcomeScreen
            }
            return spinnerScreen
        }
    }
    // The shell is loaded by address, so that its many parts are only compiled once someone is signed in.
    Loader {
        objectName: "shellLoader"
        anchors.fill: parent
        active: gates.route === GateRouter.Shell
        source: Qt.resolvedUrl("MainShell.qml")
    }

    Component { id: spinnerScreen; SpinnerScreen {} }
    Component { id: updateScreen; ForceUpdateScreen {} }
    Component { id: loginScreen; LoginScreen {} }
    Component { id: profileScreen; ProfileScreen { editing: false } }
    Component { id: welcomeScreen; WelcomeScreen { onDone: GateRouter.welcomeDone() } }
}
