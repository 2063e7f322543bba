import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// The alarm sound ("sound") or the background picture ("background"): the built-in one, the user's own file, or
// one of the service's, with previews for sounds. The page stays open after a choice; nothing stops a second
// one while a download runs.
FocusScope {
    id: page
    objectName: "mediaPicker"
    property string kind: "sound"
    property alias choices: media
    readonly property bool isSound: kind === "sound"
    readonly property var appearance: App.appearance

    function pageOpened() {
        media.load()
    }
    function close() {
        const window = ApplicationWindow.window
        if (window)
            window.popPage()
    }
    function selectOwn() {
        media.stopPreview()
        if (page.isSound)
            soundPicker.open()
        else
            picturePicker.open()
    }
    Keys.onEscapePressed: close()

    AppearanceChoices {
        id: media
        kind: page.kind
    }

    AppBackground {
        anchors.fill: parent
        darkOverlay: 0.78
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SettingsPageBar {
            title: page.isSound ? SettingsTexts.alarmSoundRow : SettingsTexts.backgroundRow
            onBackRequested: page.close()
        }

        BusyIndicator {
            objectName: "mediaLoading"
            visible: media.loading
            running: visible
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            Material.accent: AppColors.accent
        }

        Label {
            objectName: "mediaListFailed"
            visible: media.failed
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.bottomMargin: 0
            text: SettingsTexts.listFailed
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: AppColors.muted
        }

        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: !media.loading
            sourceComponent: page.isSound ? soundList : backgroundGrid
        }
    }

    // ---- Sounds
    Component {
        id: soundList
        PlainListView {
            id: soundView
            objectName: "soundList"
            clip: true
            spacing: 10
            topMargin: 16
            bottomMargin: 16
            leftMargin: 16
            rightMargin: 16
            ScrollBar.vertical: ScrollBar {}
            header: Column {
                width: soundView.width - 32
                spacing: 10
                bottomPadding: 10
                SoundCard {
                    objectName: "builtInSound"
                    width: parent.width
                    itemId: ""
                    title: SettingsTexts.builtInSound
                    selected: page.appearance.builtInSound
                }
                OwnSoundTile {
                    id: ownTile
                    objectName: "ownSoundTile"
                    width: parent.width
                    selected: page.appearance.ownSound
                    title: page.appearance.soundTitle
                    onClicked: page.selectOwn()
                    preview: page.appearance.ownSound && page.appearance.soundPath.length > 0 ? ownPreview : null
                }
            }
            model: media.items
            delegate: SoundCard {
                required property var modelData
                width: soundView.width - 32
                itemId: modelData.id
                title: modelData.title
                selected: page.appearance.soundId === modelData.id
            }
        }
    }
    Component {
        id: ownPreview
        IconButton {
            objectName: "ownPreview"
            iconName: media.playing === "device" ? "stop_circle" : "play_circle"
            iconColor: AppColors.accent
            tip: SettingsTexts.preview
            onClicked: media.previewOwn()
        }
    }

    component SoundCard: ItemDelegate {
        id: card
        property string itemId
        property string title
        property bool selected: false
        readonly property bool builtIn: itemId.length === 0
        implicitHeight: Math.max(60, cardRow.implicitHeight + 20)
        Accessible.name: title
        background: Rectangle {
            radius: 14
            color: Qt.rgba(AppColors.panel.r, AppColors.panel.g, AppColors.panel.b, 0.92)
            border.color: card.selected ? AppColors.accent : AppColors.borderSoft
            border.width: card.selected ? 1.4 : 1
        }
        contentItem: ColumnLayout {
            id: cardRow
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                IconButton {
                    objectName: "soundPreview"
                    visible: !card.builtIn
                    iconName: media.playing === card.itemId ? "stop_circle" : "play_circle"
                    iconColor: AppColors.accent
                    tip: SettingsTexts.preview
                    onClicked: media.preview(card.itemId)
                }
                Icon {
                    visible: card.builtIn
                    name: "music_note"
                    color: AppColors.accent
                }
                Label {
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: AppColors.text
                }
                Icon {
                    visible: card.selected
                    name: "check_circle"
                    filled: true
                    color: AppColors.accent
                }
            }
            ProgressBar {
                objectName: "downloadBar"
                visible: !card.builtIn && media.downloadingId === card.itemId
                Layout.fillWidth: true
                value: media.progress
                Material.accent: AppColors.accent
            }
        }
        onClicked: media.choose(itemId)
    }

    // ---- Backgrounds
    Component {
        id: backgroundGrid
        GridView {
            id: grid
            objectName: "backgroundGrid"
            readonly property int columns: 3
            readonly property real gap: 12
            clip: true
            topMargin: 16
            bottomMargin: 16
            leftMargin: 16
            rightMargin: 16
            cellWidth: Math.floor((width - 32) / columns)
            cellHeight: Math.floor((cellWidth - gap) / 0.56) + gap
            ScrollBar.vertical: ScrollBar {}
            // The built-in picture, the own picture, then the service's.
            model: [{ id: "", builtIn: true }, { id: "device", own: true }].concat(media.items)
            delegate: Item {
                id: cell
                required property var modelData
                width: grid.cellWidth
                height: grid.cellHeight
                readonly property bool builtIn: modelData.builtIn === true
                readonly property bool own: modelData.own === true
                readonly property bool ownShown: own && page.appearance.ownBackground
                readonly property bool selected: builtIn ? page.appearance.builtInBackground
                                                         : own ? page.appearance.ownBackground
                                                               : page.appearance.backgroundId === modelData.id

                ItemDelegate {
                    objectName: cell.builtIn ? "builtInBackground" : cell.own ? "ownBackground" : "backgroundTile"
                    x: grid.gap / 2
                    y: grid.gap / 2
                    width: parent.width - grid.gap
                    height: parent.height - grid.gap
                    padding: 0
                    topPadding: 0
                    bottomPadding: 0
                    topInset: 0
                    bottomInset: 0
                    Accessible.name: cell.builtIn ? SettingsTexts.valueDefault
                                                  : cell.own ? (cell.ownShown ? SettingsTexts.valueOwnPicture
                                                                              : SettingsTexts.ownPictureCell)
                                                             : cell.modelData.title
                    onClicked: cell.own ? page.selectOwn() : media.choose(cell.modelData.id)
                    background: Rectangle {
                        radius: 14
                        color: AppColors.surfaceRaised
                        border.color: cell.selected ? AppColors.accent : AppColors.border
                        border.width: cell.selected ? 2 : 1
                    }
                    contentItem: Item {
                        // The picture cells: built-in, own once chosen, the service's.
                        RoundedImage {
                            visible: !cell.own || cell.ownShown
                            anchors.fill: parent
                            anchors.margins: cell.selected ? 2 : 1
                            cornerRadius: 13
                            source: cell.builtIn ? "qrc:/assets/images/bg.jpg"
                                                 : cell.own ? (cell.ownShown ? page.appearance.backgroundSource : "")
                                                            : cell.modelData.url
                        }
                        Rectangle {
                            visible: !cell.own || cell.ownShown
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.margins: cell.selected ? 2 : 1
                            height: 30
                            radius: 13
                            color: Qt.rgba(AppColors.background.r, AppColors.background.g, AppColors.background.b, 0.7)
                            RowLayout {
                                anchors.fill: parent
                                anchors.margins: 6
                                spacing: 4
                                Label {
                                    Layout.fillWidth: true
                                    text: cell.builtIn ? SettingsTexts.valueDefault
                                                       : cell.own ? SettingsTexts.valueOwnPicture : cell.modelData.title
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.pixelSize: 11
                                    color: AppColors.text
                                }
                                Icon {
                                    visible: cell.selected
                                    name: "check_circle"
                                    filled: true
                                    size: 14
                                    color: AppColors.accent
                                }
                            }
                        }
                        // The own-picture cell before a picture was chosen.
                        ColumnLayout {
                            visible: cell.own && !cell.ownShown
                            anchors.centerIn: parent
                            width: parent.width - 16
                            spacing: 8
                            Icon {
                                Layout.alignment: Qt.AlignHCenter
                                name: "add_photo_alternate"
                                size: 34
                                color: AppColors.accent
                            }
                            Label {
                                Layout.fillWidth: true
                                text: SettingsTexts.ownPictureCell
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                horizontalAlignment: Text.AlignHCenter
                                font.pixelSize: 12
                                color: AppColors.text
                            }
                        }
                    }
                }
            }
        }
    }

    OwnFileDialog {
        id: soundPicker
        title: SettingsTexts.pickSoundTitle
        nameFilters: [SettingsTexts.soundFiles + " (*.mp3 *.wav *.ogg *.oga *.m4a *.aac *.flac *.opus)"]
        onAccepted: media.chooseOwnSound(selectedFile)
    }
    OwnFileDialog {
        id: picturePicker
        title: SettingsTexts.pickPictureTitle
        nameFilters: [SettingsTexts.pictureFiles + " (*.jpg *.jpeg *.png *.webp *.bmp)"]
        onAccepted: media.chooseOwnBackground(selectedFile)
    }
}
