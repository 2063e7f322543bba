import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The entry of a sound list for the user's own file: picks a file when tapped; when it is the current choice,
// shows its title (and the list's play control, when given).
ItemDelegate {
    id: tile
    property bool selected: false
    property string title
    property Component preview

    implicitHeight: 64
    background: Rectangle {
        radius: 14
        color: Qt.rgba(AppColors.panel.r, AppColors.panel.g, AppColors.panel.b, 0.92)
        border.color: tile.selected ? AppColors.accent : AppColors.borderSoft
        border.width: tile.selected ? 1.4 : 1
    }
    contentItem: RowLayout {
        spacing: 12
        Loader {
            active: tile.selected && tile.preview !== null
            visible: active
            sourceComponent: tile.preview
        }
        Icon {
            visible: !(tile.selected && tile.preview !== null)
            name: "folder_open"
            color: AppColors.accent
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "ownSoundTitle"
                Layout.fillWidth: true
                text: tile.selected ? (tile.title.length > 0 ? DisplayText.line(tile.title) : MediaTexts.ownFileSelected)
                                    : MediaTexts.ownFilePick
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppColors.text
            }
            Label {
                Layout.fillWidth: true
                text: tile.selected ? MediaTexts.ownFileChangeHint : MediaTexts.ownFilePickHint
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: AppColors.muted
            }
        }
        Icon {
            visible: tile.selected
            name: "check_circle"
            filled: true
            color: AppColors.accent
        }
    }
}
