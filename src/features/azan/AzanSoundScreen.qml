import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// The azan recording: the built-in one, a file of the user's own, or one of the service's; each can be heard
// first. The choice itself is the account's azan controller's: the selected tile follows the stored settings.
FocusScope {
    id: page
    objectName: "azanSoundScreen"
    readonly property var azan: App.azan
    property alias choices: sounds

    function close() {
        const window = ApplicationWindow.window
        if (window)
            window.popPage()
    }
    Keys.onEscapePressed: close()

    AzanSoundChoices {
        id: sounds
        Component.onCompleted: load()
    }

    component PreviewButton: IconButton {
        property string tileId
        objectName: "preview_" + tileId
        iconName: sounds.playingId === tileId ? "stop_circle" : "play_circle"
        tip: sounds.playingId === tileId ? sounds.texts.stopPreview : sounds.texts.preview
        iconColor: "#0CA678"
        onClicked: sounds.preview(tileId)
    }

    component ChoiceTile: ItemDelegate {
        id: tile
        property string tileId
        property string label
        property bool selected: false
        objectName: "soundTile_" + tileId
        Layout.fillWidth: true
        Layout.bottomMargin: 10
        implicitHeight: Math.max(60, contentItem.implicitHeight + 16)
        background: Rectangle {
            radius: 14
            color: Qt.rgba(AppColors.panel.r, AppColors.panel.g, AppColors.panel.b, 0.92)
            border.color: tile.selected ? AppColors.accent : AppColors.borderSoft
            border.width: tile.selected ? 1.4 : 1
        }
        contentItem: RowLayout {
            spacing: 8
            PreviewButton {
                tileId: tile.tileId
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: tile.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: AppColors.text
                }
                ProgressBar {
                    objectName: "progress_" + tile.tileId
                    visible: sounds.downloadingId.length > 0 && sounds.downloadingId === tile.tileId
                    Layout.fillWidth: true
                    value: sounds.progress
                    Material.accent: AppColors.accent
                }
            }
            Icon {
                objectName: "selected_" + tile.tileId
                visible: tile.selected
                name: "check_circle"
                filled: true
                color: AppColors.accent
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AzanPageHeader {
            title: sounds.texts.title
            onBackRequested: page.close()
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: column.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                x: 16
                y: 16
                width: scroller.width - 32
                spacing: 0

                ChoiceTile {
                    tileId: "built-in"
                    label: sounds.texts.builtIn
                    selected: page.azan.builtInSound
                    onClicked: sounds.select("built-in")
                }
                OwnSoundTile {
                    objectName: "ownSoundTile"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 10
                    selected: page.azan.ownSound
                    title: page.azan.soundTitle
                    preview: page.azan.ownSound && page.azan.soundPath.length > 0 ? ownPreview : null
                    onClicked: {
                        sounds.stopPreview() // before the dialog opens
                        picker.open()
                    }
                }
                Repeater {
                    model: sounds.items
                    delegate: ChoiceTile {
                        required property var modelData
                        tileId: modelData.id
                        label: modelData.title
                        selected: page.azan.soundId === modelData.id
                        onClicked: sounds.select(modelData.id)
                    }
                }
                BusyIndicator {
                    objectName: "soundsLoading"
                    visible: sounds.loading
                    running: visible
                    Layout.alignment: Qt.AlignHCenter
                    Layout.margins: 16
                    Material.accent: AppColors.accent
                }
                Label {
                    objectName: "soundsFailed"
                    visible: sounds.listFailed
                    Layout.fillWidth: true
                    Layout.margins: 16
                    horizontalAlignment: Text.AlignHCenter
                    text: sounds.texts.listFailed
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppColors.muted
                }
            }
        }
    }

    Component {
        id: ownPreview
        PreviewButton {
            tileId: "device"
        }
    }

    OwnFileDialog {
        id: picker
        title: SettingsTexts.pickSoundTitle
        nameFilters: [SettingsTexts.soundFiles + " (*.mp3 *.wav *.ogg *.oga *.m4a *.aac *.flac *.opus)"]
        onAccepted: sounds.selectOwn(selectedFile)
    }
}
