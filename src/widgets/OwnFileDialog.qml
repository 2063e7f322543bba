import QtQuick
import QtQuick.Dialogs
import Vorela

// The system's dialog for choosing a file (or, with selectFolder, a folder) of the user's own: the desktop's
// own chooser through the desktop portal where one answers, in the desktop's language; else Qt's dialog, with
// the same title and filters. Handlers read `selectedFile` (or `selectedFolder`) as with Qt's dialogs.
Item {
    id: chooser
    property string title
    property var nameFilters: []
    property bool selectFolder: false
    property url selectedFile
    readonly property url selectedFolder: selectedFile
    // A dialog, the desktop's or Qt's, is shown.
    readonly property bool showing: portal.busy || qtFiles.visible || qtFolders.visible
    signal accepted()
    signal rejected()

    function open() { portal.open() }
    function close() {
        portal.close()
        qtFiles.close()
        qtFolders.close()
    }

    PortalFileChooser {
        id: portal
        title: chooser.title
        nameFilters: chooser.nameFilters
        selectFolder: chooser.selectFolder
        onAccepted: (url) => {
            chooser.selectedFile = url
            chooser.accepted()
        }
        onRejected: chooser.rejected()
        onUnavailable: chooser.selectFolder ? qtFolders.open() : qtFiles.open()
    }
    FileDialog {
        id: qtFiles
        title: chooser.title
        nameFilters: chooser.nameFilters
        onAccepted: {
            chooser.selectedFile = selectedFile
            chooser.accepted()
        }
        onRejected: chooser.rejected()
    }
    FolderDialog {
        id: qtFolders
        title: chooser.title
        onAccepted: {
            chooser.selectedFile = selectedFolder
            chooser.accepted()
        }
        onRejected: chooser.rejected()
    }
}
