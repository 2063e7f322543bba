import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The notes tab: one day at a time with the day header, a tab per kind (notes, mistakes) with that day's
// entries, the unsent banner, and a floating button that adds an entry of the selected kind to the shown day.
FocusScope {
    id: screen
    property alias model: notesModel
    property alias editor: editor

    NotesModel {
        id: notesModel
        objectName: "notesModel"
        controller: App.notes
    }
    Shortcut {
        sequences: ["Ctrl+Tab", "Ctrl+Shift+Tab"]
        enabled: screen.visible
        onActivated: notesModel.kindIndex = 1 - notesModel.kindIndex
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        DayHeader {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 8
            title: notesModel.title
            subtitle: notesModel.subtitle
            showToday: !notesModel.isToday
            onPrevious: notesModel.previousDay()
            onNext: notesModel.nextDay()
            onToday: notesModel.goToday()
        }

        TabBar {
            id: tabs
            objectName: "notesTabs"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            currentIndex: notesModel.kindIndex
            // The two tabs are as wide: the underline takes the tab's width at once as the bar is first laid out
            // (it grew into it over a third of a second) and only slides from one tab to the other.
            Binding {
                target: tabs.contentItem
                property: "highlightResizeDuration"
                value: 0
            }
            // Nor does it slide to the chosen tab when the bar is first drawn (from the bar's start, a quarter of
            // a second of frames at every first open): it stands there from the first frame, and slides only
            // between tabs once the bar has been shown.
            property bool drawn: false
            Binding {
                target: tabs.contentItem
                property: "highlightMoveDuration"
                value: 0
                when: !tabs.drawn
                restoreMode: Binding.RestoreBindingOrValue
            }
            Connections {
                target: tabs.Window.window
                enabled: !tabs.drawn && tabs.visible && tabs.width > 0
                function onFrameSwapped() { tabs.drawn = true }
            }
            onCurrentIndexChanged: {
                if (currentIndex >= 0)
                    notesModel.kindIndex = currentIndex
            }
            background: Item {}
            Repeater {
                model: 2
                delegate: TabButton {
                    id: tab
                    required property int index
                    objectName: index === 0 ? "noteTab" : "mistakeTab"
                    readonly property string label: index === 0 ? notesModel.noteTabText : notesModel.mistakeTabText
                    Accessible.name: label
                    contentItem: RowLayout {
                        spacing: 6
                        Item { Layout.fillWidth: true }
                        Icon {
                            name: tab.index === 0 ? "edit_note" : "lightbulb"
                            size: 18
                            color: tab.checked ? AppColors.accent : AppColors.muted
                        }
                        Label {
                            objectName: "tabLabel"
                            text: tab.label
                            textFormat: Text.PlainText
                            font.bold: tab.checked
                            color: tab.checked ? AppColors.text : AppColors.muted
                            elide: Text.ElideRight
                        }
                        Item { Layout.fillWidth: true }
                    }
                }
            }
        }

        Rectangle {
            objectName: "unsentBanner"
            visible: notesModel.unsentCount > 0
            Layout.fillWidth: true
            implicitHeight: bannerRow.implicitHeight + 12
            color: Qt.rgba(AppColors.panel.r, AppColors.panel.g, AppColors.panel.b, 0.7)
            RowLayout {
                id: bannerRow
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 8
                Icon {
                    name: "cloud_off"
                    size: 16
                    color: AppColors.muted
                }
                Label {
                    objectName: "unsentText"
                    Layout.fillWidth: true
                    text: notesModel.bannerText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: AppColors.muted
                }
            }
        }

        // One page per kind. The model's kind is the one source of the selected page: the tab bar, a swipe
        // (a finger or a mouse drag) and Ctrl+Tab each write it, and the tab bar and the pages follow it.
        // A mirrored horizontal list in this Qt places its pages and its current index apart (the page shown is
        // not the current one), so the view is laid out left to right with the pages in the order they stand
        // on screen: the mistakes on the left, the notes on the right, as in the tab bar above. Each page
        // mirrors its own contents again.
        SwipeView {
            id: pages
            objectName: "notesPages"
            // No stop of the Tab chain itself (it would hand the focus to a page, which is no control): the tab
            // bar and Ctrl+Tab turn the pages, Tab goes on to their cards and buttons.
            focusPolicy: Qt.NoFocus
            activeFocusOnTab: false
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            readonly property int kindIndex: 1 - currentIndex
            // The style's page list draws no highlight either: its empty one takes the page's size at once.
            Binding {
                target: pages.contentItem
                property: "highlightResizeDuration"
                value: 0
            }
            // Set both ways by hand: a binding here loops through the view's own list.
            property bool ready: false
            function follow() {
                if (count !== 2)
                    return
                ready = true
                if (currentIndex !== 1 - notesModel.kindIndex)
                    currentIndex = 1 - notesModel.kindIndex
            }
            onCurrentIndexChanged: {
                if (ready && currentIndex >= 0)
                    notesModel.kindIndex = 1 - currentIndex
            }
            // The pages are added one by one: once both are there, show the selected one.
            onCountChanged: follow()
            Connections {
                target: notesModel
                function onViewChanged() { pages.follow() }
            }

            Repeater {
                model: 2
                delegate: Item {
                    id: page
                    // The view's first page (on the left) is the mistakes' one.
                    required property int index
                    readonly property int kind: 1 - index
                    LayoutMirroring.enabled: true
                    LayoutMirroring.childrenInherit: true
                    NoteListModel {
                        id: entries
                        controller: App.notes
                        dayKey: notesModel.shownDayKey
                        kind: page.kind
                    }
                    PlainListView {
                        id: list
                        objectName: page.kind === 0 ? "noteList" : "mistakeList"
                        anchors.fill: parent
                        topMargin: 10
                        bottomMargin: 100
                        spacing: 8
                        clip: true
                        model: entries
                        delegate: NoteCard {
                            required property var model
                            noteId: model.noteId
                            text: model.text
                            timeText: model.timeText
                            unsent: model.unsent
                            mistake: model.mistake
                            objectName: "note_" + noteId
                            x: 16
                            width: list.width - 32
                            onEditRequested: editor.openEdit(noteId, page.kind, text)
                            onDeleteRequested: {
                                deleteDialog.noteId = noteId
                                deleteDialog.title = notesModel.deleteQuestion(page.kind)
                                deleteDialog.open()
                            }
                        }
                    }
                    JournalEmpty {
                        objectName: page.kind === 0 ? "noNotes" : "noMistakes"
                        visible: entries.count === 0
                        anchors.fill: parent
                        iconName: page.kind === 0 ? "menu_book" : "lightbulb"
                        line: notesModel.emptyLine(page.kind)
                        hint: notesModel.emptyHint(page.kind)
                    }
                }
            }
        }
    }

    JournalFab {
        objectName: "newNoteButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        label: notesModel.fabText
        iconName: notesModel.fabIcon
        onClicked: editor.openNew(notesModel.kindIndex)
    }

    NoteEditorSheet {
        id: editor
        objectName: "noteEditor"
        model: notesModel
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteNoteDialog"
        property string noteId
        cancelText: JournalTexts.cancel
        confirmText: JournalTexts.deleteAction
        danger: true
        onAccepted: notesModel.remove(noteId)
    }
}
