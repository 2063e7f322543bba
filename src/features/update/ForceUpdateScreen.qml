import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// Shown instead of everything else while the service no longer supports this version: the one thing to do is
// to open the installer's download address.
Item {
    id: screen
    objectName: "forceUpdateScreen"

    Component.onCompleted: Qt.callLater(() => { if (downloadButton) downloadButton.forceActiveFocus() })

    function update() {
        if (!UpdateGate.openDownload())
            Messages.showMessage(UpdateTexts.openFailed)
    }

    AppBackground {
        anchors.fill: parent
        darkOverlay: 0.78

        Flickable {
            id: scroller
            anchors.fill: parent
            contentWidth: width
            contentHeight: Math.max(height, column.implicitHeight + 48)
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ColumnLayout {
                id: column
                width: Math.min(scroller.width - 48, 420)
                x: (scroller.width - width) / 2
                y: Math.max(24, (scroller.contentHeight - implicitHeight) / 2)
                spacing: 16

                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "system_update"
                    size: 72
                    color: AppColors.accent
                }
                Label {
                    Layout.fillWidth: true
                    text: UpdateTexts.title
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: 20
                    font.bold: true
                    color: AppColors.primaryLight
                }
                Label {
                    Layout.fillWidth: true
                    text: UpdateTexts.explanation
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    lineHeight: 1.8
                    color: AppColors.primaryPale
                }
                Button {
                    id: downloadButton
                    objectName: "downloadButton"
                    Layout.alignment: Qt.AlignHCenter
                    highlighted: true
                    Material.accent: AppColors.accent
                    focus: true
                    contentItem: RowLayout {
                        spacing: 8
                        Icon { name: "download"; color: "black"; size: 20 }
                        Label {
                            text: UpdateTexts.downloadButton
                            textFormat: Text.PlainText
                            color: "black"
                            font.bold: true
                        }
                    }
                    onClicked: screen.update()
                    Keys.onReturnPressed: screen.update()
                    Keys.onEnterPressed: screen.update()
                }
                Label {
                    objectName: "currentVersion"
                    Layout.fillWidth: true
                    text: UpdateGate.currentVersionText
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 12
                    color: AppColors.muted
                }
            }
        }
    }
}
