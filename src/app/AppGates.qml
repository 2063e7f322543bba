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
    // The screens below come with the update check, the sign-in and the onboarding; until then each shows
    // its title on an empty page.
    Component { id: updateScreen; PendingScreen { title: ShellTexts.updateTitle; color: AppColors.background } }
    Component { id: loginScreen; PendingScreen { title: ShellTexts.loginTitle; color: AppColors.background } }
    Component { id: profileScreen; PendingScreen { title: ShellTexts.profileTitle; color: AppColors.background } }
    Component { id: welcomeScreen; PendingScreen { title: ShellTexts.welcomeTitle; color: AppColors.background } }
}
