import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vorela

// The application root: the material-style window in Persian, right to left, in the current palette. Under the
// full-screen layer of ring screens, the navigator's first page is the chain of gates.
ApplicationWindow {
    id: window
    width: 1280
    height: 800
    visible: false
    title: "Vorela"
    color: AppColors.background
    locale: Qt.locale("fa_IR")
    font.family: "Vazirmatn"
    font.pixelSize: 14
    // Height of what stands at the bottom of the page (the shell's bottom bar), kept clear by the snack bar.
    property real bottomBarInset: 0
    // A page over the whole window that keeps its own bottom clear (the now-playing screen's controls) sets
    // this while it is shown; -1: none, the bottom bar's inset holds.
    property real pageMessageInset: -1

    Material.theme: AppColors.isLight ? Material.Light : Material.Dark
    Material.accent: AppColors.accent
    Material.primary: AppColors.accent
    Material.background: AppColors.surface
    Material.foreground: AppColors.text

    // Pushes an ordinary page: centred at the readable width on the background colour, fading in upwards. The
    // frame is given by address, so that it is compiled with the first page and not at start-up.
    function pushPage(component, properties) {
        rememberOpener()
        return navigator.push(Qt.resolvedUrl("PageFrame.qml"), { content: component, contentProperties: properties || {} })
    }
    // The same for a page given by the address of its QML file, compiled when first opened, not at start-up.
    function pushPageAt(address, properties) {
        rememberOpener()
        return navigator.push(Qt.resolvedUrl("PageFrame.qml"), { contentSource: address, contentProperties: properties || {} })
    }
    // A page over the whole window, without the readable-width frame (now playing).
    function pushWholeWindow(address, properties) {
        rememberOpener()
        return navigator.push(address, properties || {})
    }

    // The control that had the focus when each page was pushed, one per page above the first: when the page
    // closes (saved, deleted, gone back), the focus goes back to it, or to the first control of the page shown
    // when it is gone.
    property var focusOpeners: []
    function rememberOpener() {
        focusOpeners.push(window.activeFocusItem)
    }
    function restoreOpener() {
        let opener = null
        while (focusOpeners.length > Math.max(0, navigator.depth - 1))
            opener = focusOpeners.pop()
        if (!KeyboardFocus.focusItem(opener) && navigator.currentItem)
            KeyboardFocus.focusFirst(navigator.currentItem)
    }
    function popPage() {
        if (navigator.depth > 1)
            navigator.pop()
    }
    // Back to the navigator's first page (the gates), closing every page pushed over it.
    function popToFirstPage() {
        if (navigator.depth > 1)
            navigator.pop(null)
    }
    // Closes every page over the gates at once, with their sheets and dialogs, and forgets where the focus came
    // from: when the session ends or an update is forced, nothing opened for the account may stay on top.
    function closeAllPages() {
        if (navigator.depth > 1)
            navigator.pop(null, StackView.Immediate)
        focusOpeners = []
    }
    Connections {
        target: GateRouter
        // Told before the gates change, so that the login page never shows under an account's page.
        function onSessionStatusSwitched(from, to) {
            if (from === GateRouter.LoggedIn)
                window.closeAllPages()
        }
        function onRouteChanged() {
            if (GateRouter.route === GateRouter.ForcedUpdate)
                window.closeAllPages()
        }
    }
    // Puts a full-screen page over everything (ring screens, the birthday greeting); answers its id.
    function pushFullScreen(kind, properties, onClosed) {
        return fullScreen.push(kind, properties || {}, onClosed)
    }
    // The snack bar listens to Messages, the one route of every message; these only pass on to it.
    function showMessage(text, durationMs) {
        Messages.showMessage(text, durationMs || 0)
    }
    function showActionMessage(text, actionLabel, onAction) {
        Messages.showActionMessage(text, actionLabel, onAction)
    }
    function hideMessage() {
        Messages.hideMessage()
    }

    // The task editor as a full page: a new task on a day (a date key; today when empty), in a column when one
    // is given, or an existing task by its id.
    function showNewTaskEditor(dayKey, columnId) {
        return pushPageAt(Qt.resolvedUrl("../features/task/TaskEditorScreen.qml"),
                          { dayKey: dayKey || "", columnId: columnId || "" })
    }
    function showTaskEditor(taskId, dayKey) {
        return pushPageAt(Qt.resolvedUrl("../features/task/TaskEditorScreen.qml"), { taskId: taskId, dayKey: dayKey || "" })
    }
    // The catalog picker of a space ("daily", "study"); `onPicked` receives {id, title} when the user picks
    // a suggestion, and is not called when the page is left without one.
    function showCatalogPicker(space, onPicked) {
        return pushPageAt(Qt.resolvedUrl("../features/task/CatalogPickerScreen.qml"),
                          { space: space, onPicked: onPicked || null })
    }
    // The profile in its editing form, on a page of its own that closes after a save.
    function openProfileEditor() {
        return pushPageAt(Qt.resolvedUrl("../features/onboarding/ProfileScreen.qml"), { editing: true })
    }
    // The one way every screen opens the task editor: for the task of `taskId` ("" for a new task), on the day
    // of the date key `dayKey`, in the column `columnId` ("" for none).
    function openTaskEditor(taskId, dayKey, columnId) {
        if (taskId)
            return showTaskEditor(taskId, dayKey)
        return showNewTaskEditor(dayKey, columnId || "")
    }

    Item {
        id: content
        anchors.fill: parent
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true

        Rectangle {
            anchors.fill: parent
            color: AppColors.panel
        }
        StackView {
            id: navigator
            objectName: "navigator"
            anchors.fill: parent
            initialItem: AppGates {}
            onDepthChanged: {
                if (window.focusOpeners.length > Math.max(0, depth - 1))
                    Qt.callLater(window.restoreOpener)
            }

            pushEnter: Transition {
                ParallelAnimation {
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
                    NumberAnimation { property: "y"; from: 24; to: 0; duration: 220; easing.type: Easing.OutCubic }
                }
            }
            pushExit: Transition {}
            popEnter: Transition {}
            popExit: Transition {
                ParallelAnimation {
                    NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 160 }
                    NumberAnimation { property: "y"; from: 0; to: 24; duration: 160 }
                }
            }
        }
        FullScreenLayer {
            id: fullScreen
            anchors.fill: parent
        }
        SnackBar {
            id: snackBar
            bottomInset: window.pageMessageInset >= 0 ? window.pageMessageInset : window.bottomBarInset
        }
    }

}
