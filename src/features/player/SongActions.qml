import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// A song's actions: play next, add to the queue, add to a playlist (an existing one or a new one by name).
Item {
    id: actions
    property var song: ({})
    function openFor(s) {
        song = s
        menu.popup()
    }
    // The name dialog of a new playlist that will hold the song.
    function newPlaylistFor(s) {
        song = s
        nameDialog.open()
    }
    function say(text) {
        const w = ApplicationWindow.window
        if (w && w.showMessage)
            w.showMessage(text)
    }

    Menu {
        id: menu
        objectName: "songActionsMenu"
        MenuItem {
            text: "پخش بعدی"
            onTriggered: { App.player.playNext(actions.song); actions.say("بعد از این آهنگ پخش می‌شود") }
        }
        MenuItem {
            text: "افزودن به صف پخش"
            onTriggered: { App.player.addToQueue(actions.song); actions.say("به آخر صف اضافه شد") }
        }
        Menu {
            title: "افزودن به پلی‌لیست"
            Repeater {
                model: App.musicLibrary.playlists
                MenuItem {
                    required property var modelData
                    text: modelData.name
                    onTriggered: {
                        App.musicLibrary.addToPlaylist(modelData.id, actions.song)
                        actions.say("به «" + modelData.name + "» اضافه شد")
                    }
                }
            }
            MenuItem {
                objectName: "newPlaylistItem"
                text: "پلی‌لیست جدید"
                onTriggered: nameDialog.open()
            }
        }
    }

    Dialog {
        id: nameDialog
        objectName: "playlistNameDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: "پلی‌لیست جدید"
        standardButtons: Dialog.Ok | Dialog.Cancel
        onOpened: { nameField.text = ""; nameField.forceActiveFocus() }
        onAccepted: {
            const name = nameField.text.trim()
            if (name.length === 0)
                return
            const playlist = App.musicLibrary.createPlaylist(name)
            if (playlist && playlist.id) {
                App.musicLibrary.addToPlaylist(playlist.id, actions.song)
                actions.say("به «" + playlist.name + "» اضافه شد")
            }
        }
        TextField {
            id: nameField
            objectName: "playlistNameField"
            width: 260
            maximumLength: 60
            placeholderText: "نام پلی‌لیست"
        }
    }
}
