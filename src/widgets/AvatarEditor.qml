import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// The profile picture control: the round picture with a camera badge; a tap offers to choose a picture (or to
// remove the current one). The picked picture is shrunk on a worker and uploaded; one at a time.
Item {
    id: editor
    objectName: "avatarEditor"
    property real radius: 46
    readonly property alias busy: avatar.busy
    property alias controller: avatar
    implicitWidth: 2 * radius
    implicitHeight: 2 * radius

    AvatarController {
        id: avatar
    }

    function choose() {
        if (avatar.busy)
            return
        choices.hasPicture = App.session.avatarUrl.length > 0
        choices.open()
    }

    UserAvatar {
        anchors.fill: parent
        radius: editor.radius
    }
    BusyIndicator {
        anchors.centerIn: parent
        width: 2 * editor.radius
        height: 2 * editor.radius
        visible: avatar.busy
        running: avatar.busy
        Material.accent: AppColors.accent
    }
    Rectangle {
        // The badge at the bottom corner on the end side (the left in right-to-left).
        width: 30
        height: 30
        radius: 15
        color: AppColors.accent
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        Icon {
            anchors.centerIn: parent
            name: "photo_camera"
            filled: true
            size: 16
            color: "black"
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: avatar.busy ? Qt.ArrowCursor : Qt.PointingHandCursor
        enabled: !avatar.busy
        onClicked: editor.choose()
    }
    Accessible.role: Accessible.Button
    Accessible.name: AvatarTexts.pickTitle
    activeFocusOnTab: true
    Keys.onReturnPressed: editor.choose()
    Keys.onEnterPressed: editor.choose()
    Keys.onSpacePressed: editor.choose()

    Drawer {
        id: choices
        objectName: "avatarChoices"
        heading: AvatarTexts.pickTitle
        property bool hasPicture: false
        parent: Overlay.overlay
        edge: Qt.BottomEdge
        width: parent ? parent.width : 0
        Overlay.modal: Rectangle { color: "#99000000" }
        height: sheet.implicitHeight + 24
        background: Rectangle {
            color: AppColors.surface
            radius: 16
        }
        ColumnLayout {
            id: sheet
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: 12
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            spacing: 0
            ItemDelegate {
                objectName: "avatarFromGallery"
                Layout.fillWidth: true
                contentItem: RowLayout {
                    spacing: 16
                    Icon { name: "photo_library"; color: AppColors.text }
                    Label {
                        Layout.fillWidth: true
                        text: AvatarTexts.fromGallery
                        textFormat: Text.PlainText
                        color: AppColors.text
                    }
                }
                onClicked: {
                    choices.close()
                    picker.open()
                }
            }
            ItemDelegate {
                objectName: "avatarRemove"
                Layout.fillWidth: true
                visible: choices.hasPicture
                contentItem: RowLayout {
                    spacing: 16
                    Icon { name: "delete"; color: AppColors.danger }
                    Label {
                        Layout.fillWidth: true
                        text: AvatarTexts.remove
                        textFormat: Text.PlainText
                        color: AppColors.danger
                    }
                }
                onClicked: {
                    choices.close()
                    avatar.removePicture()
                }
            }
        }
    }
    OwnFileDialog {
        id: picker
        title: AvatarTexts.pickTitle
        nameFilters: [AvatarTexts.pictureFiles + " (*.jpg *.jpeg *.png *.webp *.bmp *.gif *.heic *.heif)"]
        onAccepted: avatar.choosePicture(selectedFile)
    }
}
