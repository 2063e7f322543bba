import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// A stand-in for the shared Jalali date field: day, month and year chosen from three lists. Same surface as that
// field (value as a date key, the year bounds, hint, open(), a signal with the picked key), so the profile form
// can take the shared field in its place.
ColumnLayout {
    id: input
    property string value
    property int minYearsBack: 5
    property int maxYearsBack: 120
    property int initialYearsBack: 20
    property string hint
    property ProfileForm form
    signal picked(string dateKey)

    readonly property var years: form ? form.birthYears(minYearsBack, maxYearsBack) : []
    property int year: 0
    property int month: 0
    property int day: 0
    readonly property int daysInMonth: year > 0 && month > 0 ? form.monthLength(year, month) : 31

    spacing: 6

    function open() {
        dayBox.forceActiveFocus()
        dayBox.popup.open()
    }
    function emitIfComplete() {
        if (year > 0 && month > 0 && day > 0) {
            const key = form.dateKeyOf(year, month, day)
            if (key.length > 0)
                picked(key)
        }
    }
    Component.onCompleted: {
        if (!form || value.length === 0)
            return
        const parts = form.jalaliOf(value)
        if (parts.year !== undefined) {
            year = parts.year
            month = parts.month
            day = parts.day
        }
    }
    onDaysInMonthChanged: {
        if (day > daysInMonth) {
            day = daysInMonth
            emitIfComplete()
        }
    }

    Label {
        // Keeps its room once the date is complete, so nothing below moves.
        opacity: input.day === 0 || input.month === 0 || input.year === 0 ? 1 : 0
        text: input.hint
        textFormat: Text.PlainText
        color: AppColors.muted
        font.pixelSize: 13
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        ComboBox {
            id: dayBox
            objectName: "birthDay"
            Layout.fillWidth: true
            Layout.preferredWidth: 90
            model: input.daysInMonth
            currentIndex: input.day - 1
            displayText: input.day > 0 ? input.form.persianNumber(input.day)
                                       : ProfileTexts.dayLabel
            delegate: ItemDelegate {
                required property int index
                LayoutMirroring.enabled: true
                width: ListView.view ? ListView.view.width : implicitWidth
                text: input.form.persianNumber(index + 1)
                highlighted: dayBox.highlightedIndex === index
            }
            onActivated: (index) => {
                input.day = index + 1
                input.emitIfComplete()
            }
        }
        ComboBox {
            id: monthBox
            objectName: "birthMonth"
            Layout.fillWidth: true
            Layout.preferredWidth: 160
            model: input.form ? input.form.monthNames : []
            currentIndex: input.month - 1
            displayText: input.month > 0 ? model[input.month - 1] : ProfileTexts.monthLabel
            delegate: ItemDelegate {
                required property int index
                required property var modelData
                LayoutMirroring.enabled: true
                width: ListView.view ? ListView.view.width : implicitWidth
                text: modelData
                highlighted: monthBox.highlightedIndex === index
            }
            onActivated: (index) => {
                input.month = index + 1
                input.emitIfComplete()
            }
        }
        ComboBox {
            id: yearBox
            objectName: "birthYear"
            Layout.fillWidth: true
            Layout.preferredWidth: 110
            model: input.years
            currentIndex: input.years.indexOf(input.year)
            displayText: input.year > 0 ? input.form.persianNumber(input.year)
                                        : ProfileTexts.yearLabel
            delegate: ItemDelegate {
                required property int index
                required property var modelData
                LayoutMirroring.enabled: true
                width: ListView.view ? ListView.view.width : implicitWidth
                text: input.form.persianNumber(modelData)
                highlighted: yearBox.highlightedIndex === index
            }
            onActivated: (index) => {
                input.year = input.years[index]
                input.emitIfComplete()
            }
            popup.onOpened: {
                if (input.year === 0 && popup.contentItem && popup.contentItem.positionViewAtIndex)
                    popup.contentItem.positionViewAtIndex(Math.min(input.years.length - 1,
                        Math.max(0, input.initialYearsBack - input.minYearsBack)), ListView.Center)
            }
        }
    }
}
