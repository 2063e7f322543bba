import QtQuick
import Vorela

// The gates under the ring screens: the forced update, then the session (spinner, login, the signed-in part),
// then the onboarding (profile form, spinner, welcome, main shell). Which one shows is GateRouter's answer.
// Every screen is loaded by address, so that only the one shown is compiled: a signed-in start compiles no
// login or onboarding screen, and a first start none of the shell's many parts.
Item {
    id: gates
    readonly property int route: GateRouter.route

    function addressOf(route) {
        switch (route) {
        case GateRouter.ForcedUpdate: return "../features/update/ForceUpdateScreen.qml"
        case GateRouter.Login: return "../features/auth/LoginScreen.qml"
        case GateRouter.Profile: return "../features/onboarding/ProfileScreen.qml"
        case GateRouter.Welcome: return "../features/onboarding/WelcomeScreen.qml"
        }
        return "SpinnerScreen.qml"
    }

    Loader {
        id: current
        objectName: "gateLoader"
        anchors.fill: parent
        focus: true
        active: gates.route !== GateRouter.Shell
        source: active ? Qt.resolvedUrl(gates.addressOf(gates.route)) : ""
        Connections {
            target: current.item
            ignoreUnknownSignals: true
            function onDone() {
                if (gates.route === GateRouter.Welcome)
                    GateRouter.welcomeDone()
            }
        }
    }
    Loader {
        objectName: "shellLoader"
        anchors.fill: parent
        active: gates.route === GateRouter.Shell
        source: Qt.resolvedUrl("MainShell.qml")
    }
}
