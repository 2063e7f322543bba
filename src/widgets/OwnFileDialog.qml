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
    // Between open() and its answer or close(): a portal that reports itself unavailable only after that (a slow
    // bus) then opens no dialog that nobody waits for any more.
    property bool pending: false
    // A dialog, the desktop's or Qt's, is shown or on its way.
    readonly property bool showing: pending || portal.busy || qtFiles.visible || qtFolders.visible
    signal accepted()
    signal rejected()
    onAccepted: pending = false
    onRejected: pending = false

    function open() {
        pending = true
        portal.open()
    }
    function close() {
        pending = false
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
        onUnavailable: {
            if (!chooser.pending)
                return
            if (chooser.selectFolder)
                qtFolders.open()
            else
                qtFiles.open()
        }
    }
    FileDialog {
        id: qtFiles
        objectName: "qtFileDialog"
        title: chooser.title
        // Shown in the dialog's right-to-left list: the patterns keep their own order.
        nameFilters: DisplayText.fileFilters(chooser.nameFilters)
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
