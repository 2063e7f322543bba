import QtQuick
import QtQuick.Controls
// The style's controls by name (the same ones QtQuick.Controls gives at run time): the compiler then knows the
// labels' properties and compiles their bindings, enum values included, instead of looking each up at run time.
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// The title bar of a one-day screen: previous day, the titles (with the back-to-today button while another day
// is shown), next day. It holds no date; the caller steps its own.
RowLayout {
    id: header
    property string title
    property string subtitle
    property bool showToday: false
    property Component leading
    signal previous()
    signal next()
    signal today()
    // Whether "back to today" has been made: true from the first time another day shows, then kept.
    property bool backMade: showToday
    onShowTodayChanged: if (showToday) backMade = true

    spacing: 4

    IconButton {
        objectName: "previousDay"
        iconName: "chevron_right"
        iconColor: AppColors.accent
        tip: TaskTexts.previousDay
        onClicked: header.previous()
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        // Without a leading element the titles take the middle; with one they sit beside it, centred together.
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: !header.leading
            spacing: 10
            Loader {
                active: header.leading !== null
                visible: active
                sourceComponent: header.leading
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    objectName: "dayTitle"
                    Layout.fillWidth: true
                    text: header.title
                    textFormat: Text.PlainText
                    font.pixelSize: 20
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: AppColors.text
                    horizontalAlignment: header.leading ? Text.AlignLeft : Text.AlignHCenter
                }
                Label {
                    objectName: "daySubtitle"
                    Layout.fillWidth: true
                    text: header.subtitle
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    elide: Text.ElideRight
                    color: AppColors.primaryPale
                    horizontalAlignment: header.leading ? Text.AlignLeft : Text.AlignHCenter
                }
            }
        }
        // Made the first time another day is shown, then kept: most visits never leave today. A repeater rather
        // than a loader, so that the button stands in the column itself, in its place in the Tab chain.
        Repeater {
            model: header.backMade ? 1 : 0
            Button {
                objectName: "backToToday"
                visible: header.showToday
                flat: true
                Layout.alignment: Qt.AlignHCenter
                text: TaskTexts.backToToday
                onClicked: header.today()
            }
        }
    }
    IconButton {
        objectName: "nextDay"
        iconName: "chevron_left"
        iconColor: AppColors.accent
        tip: TaskTexts.nextDay
        onClicked: header.next()
    }
}
