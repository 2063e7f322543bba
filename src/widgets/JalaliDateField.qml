import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// A form field showing a chosen Jalali date; a tap (or Enter, Space) opens the wheel sheet. It shows `value` as
// given when it is made and afterwards only what the user picks; `picked` reports each pick as a date key.
AbstractButton {
    id: field
    property string value
    property int minYearsBack: 0
    property int maxYearsBack: 0
    property int initialYearsBack: 0
    property string hint
    // The label the field stands under, if any: a screen reader says it before the date or the hint.
    property string label
    property string shownKey
    readonly property string shownText: JalaliPicker.fieldText(shownKey)
    signal picked(string dateKey)

    function open() {
        field.forceActiveFocus()
        const years = JalaliPicker.fieldYears(minYearsBack, maxYearsBack)
        const start = JalaliPicker.fieldStart(shownKey, initialYearsBack, years)
        sheet.show(start.year, start.month, start.day, years)
    }

    Component.onCompleted: shownKey = value
    onClicked: open()
    implicitHeight: 56
    implicitWidth: 280
    Accessible.name: (label.length > 0 ? label + "، " : "") + (shownText.length > 0 ? shownText : hint)

    background: Rectangle {
        radius: 12
        color: AppColors.surface
        border.color: AppColors.border
        border.width: 1
    }
    FocusFrame {
        radius: 12
    }
    contentItem: RowLayout {
        spacing: 10
        Item { implicitWidth: 4 }
        Icon {
            name: "calendar_today"
            size: 20
            color: AppColors.accent
        }
        Label {
            objectName: "dateFieldText"
            Layout.fillWidth: true
            text: field.shownText.length > 0 ? field.shownText : field.hint
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.bold: field.shownText.length > 0
            color: field.shownText.length > 0 ? AppColors.text : AppColors.muted
        }
        Icon {
            name: "unfold_more"
            size: 20
            color: "#6B7280"
        }
        Item { implicitWidth: 4 }
    }

    JalaliWheelSheet {
        id: sheet
        onConfirmed: (dateKey) => {
            field.shownKey = dateKey
            field.picked(dateKey)
        }
    }
}
