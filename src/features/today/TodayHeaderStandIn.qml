import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// Stand-in: replaced by DayHeader at merge.
// The title bar of the shown day: the leading element, title and subtitle, back to today (only while
// `showToday`), and the previous and next day buttons. It holds no date; stepping is the caller's.
RowLayout {
    id: header
    property string title
    property string subtitle
    property bool showToday: false
    property Component leading
    property var texts: ({})
    signal previous()
    signal next()
    signal backToToday()

    spacing: 8

    Loader {
        sourceComponent: header.leading
        visible: item !== null
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Label {
            objectName: "dayTitle"
            Layout.fillWidth: true
            text: header.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: AppColors.text
            font.pixelSize: 18
            font.bold: true
        }
        Label {
            objectName: "daySubtitle"
            Layout.fillWidth: true
            text: header.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: AppColors.muted
            font.pixelSize: 13
        }
    }
    Button {
        objectName: "backToToday"
        visible: header.showToday
        flat: true
        text: header.texts.backToToday || ""
        onClicked: header.backToToday()
    }
    IconButton {
        objectName: "previousDay"
        iconName: "chevron_right"
        iconColor: AppColors.accent
        tip: header.texts.previousDay || ""
        onClicked: header.previous()
    }
    IconButton {
        objectName: "nextDay"
        iconName: "chevron_left"
        iconColor: AppColors.accent
        tip: header.texts.nextDay || ""
        onClicked: header.next()
    }
}
