import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// Picks a month of any year in the calendar's range; opens on the shown month's year.
Dialog {
    id: picker

    required property var calendar
    required property var colors
    property int initialYear: 0
    property int initialMonth: 0
    property int year: 0
    // The dialog lives in the window's overlay, outside the screen: it follows the screen's reading direction.
    property bool rightToLeft: false

    signal picked(int year, int month)

    function openAt(year, month) {
        initialYear = year
        initialMonth = month
        picker.year = year
        open()
    }

    modal: true
    anchors.centerIn: parent
    heading: picker.calendar.texts.pickMonth + "، " + picker.calendar.persianNumber(picker.year)
    Material.accent: colors.accent

    header: RowLayout {
        LayoutMirroring.enabled: picker.rightToLeft
        LayoutMirroring.childrenInherit: true
        spacing: 4
        ToolButton {
            objectName: "previousYear"
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 8
            enabled: picker.year > picker.calendar.minYear
            contentItem: CalendarGlyph { kind: "chevronStart"; color: picker.colors.accent; size: 22 }
            ToolTip.visible: hovered
            ToolTip.text: picker.calendar.texts.previousYear
            Accessible.name: picker.calendar.texts.previousYear
            onClicked: picker.year = picker.year - 1
        }
        Text {
            objectName: "pickerYear"
            Layout.fillWidth: true
            Layout.topMargin: 8
            horizontalAlignment: Text.AlignHCenter
            text: picker.calendar.persianNumber(picker.year)
            textFormat: Text.PlainText
            color: picker.colors.text
            font.bold: true
            font.pixelSize: 18
        }
        ToolButton {
            objectName: "nextYear"
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 8
            enabled: picker.year < picker.calendar.maxYear
            contentItem: CalendarGlyph { kind: "chevronEnd"; color: picker.colors.accent; size: 22 }
            ToolTip.visible: hovered
            ToolTip.text: picker.calendar.texts.nextYear
            Accessible.name: picker.calendar.texts.nextYear
            onClicked: picker.year = picker.year + 1
        }
    }

    contentItem: GridLayout {
        LayoutMirroring.enabled: picker.rightToLeft
        LayoutMirroring.childrenInherit: true
        implicitWidth: 300
        columns: 3
        rowSpacing: 6
        columnSpacing: 6

        Repeater {
            model: picker.calendar.monthNames
            delegate: Button {
                id: monthButton
                required property string modelData
                required property int index
                readonly property bool current: picker.year === picker.initialYear
                                                && index + 1 === picker.initialMonth

                objectName: "month" + (index + 1)
                Layout.fillWidth: true
                Layout.preferredWidth: 96
                Layout.preferredHeight: 48
                flat: true
                font.pixelSize: 13
                text: modelData
                contentItem: Text {
                    text: monthButton.text
                    textFormat: Text.PlainText
                    font: monthButton.font
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: monthButton.current ? "white" : picker.colors.text
                }
                background: Rectangle {
                    radius: 8
                    color: monthButton.current ? picker.colors.primaryDark
                           : monthButton.hovered ? picker.colors.hover : "transparent"
                    border.width: 1
                    border.color: picker.colors.border
                }
                onClicked: {
                    picker.picked(picker.year, index + 1)
                    picker.close()
                }
            }
        }
    }

    footer: DialogButtonBox {
        LayoutMirroring.enabled: picker.rightToLeft
        LayoutMirroring.childrenInherit: true
        Button {
            objectName: "closePicker"
            text: picker.calendar.texts.close
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}
