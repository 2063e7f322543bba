import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The bottom sheet of three wheels, day, month and year, in reading order. `show` opens it on a date within the
// selectable years; "تأیید" answers the date through `confirmed`; closing it otherwise answers nothing.
BottomSheet {
    id: sheet
    heading: wheelState.title
    signal confirmed(string dateKey, int year, int month, int day)
    property alias wheel: wheelState

    function show(year, month, day, years) {
        wheelState.start(year, month, day, years)
        open()
        placeWheels()
    }
    function placeWheels() {
        if (dayWheels.count > 0)
            dayWheels.itemAt(0).positionAt(wheelState.day - 1)
        monthWheel.positionAt(wheelState.month - 1)
        yearWheel.positionAt(wheelState.yearIndex)
    }

    JalaliWheelModel {
        id: wheelState
    }

    ColumnLayout {
        width: parent.width
        spacing: 0

        Label {
            objectName: "wheelSheetTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: sheet.heading
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.bold: true
            color: AppColors.primaryPale
        }
        Item { implicitHeight: 12 }
        Row {
            id: wheels
            Layout.fillWidth: true
            Layout.preferredHeight: 220
            // The day wheel is made afresh for each month length, on the day that was kept or pulled back.
            Repeater {
                id: dayWheels
                model: [wheelState.monthLength]
                delegate: WheelColumn {
                    objectName: "dayWheel"
                    focus: true
                    width: wheels.width * 2 / 7
                    height: 220
                    label: TaskTexts.dayWheel
                    items: wheelState.dayItems
                    initialIndex: wheelState.day - 1
                    onSelected: (index) => wheelState.selectDay(index)
                }
            }
            WheelColumn {
                id: monthWheel
                objectName: "monthWheel"
                width: wheels.width * 3 / 7
                height: 220
                label: TaskTexts.monthWheel
                items: wheelState.monthItems
                onSelected: (index) => wheelState.selectMonth(index)
            }
            WheelColumn {
                id: yearWheel
                objectName: "yearWheel"
                width: wheels.width * 2 / 7
                height: 220
                label: TaskTexts.yearWheel
                items: wheelState.yearItems
                onSelected: (index) => wheelState.selectYear(index)
            }
        }
        Item { implicitHeight: 16 }
        AccentButton {
            objectName: "wheelSheetConfirm"
            Layout.fillWidth: true
            iconName: "check"
            text: TaskTexts.confirm
            onClicked: {
                sheet.confirmed(wheelState.dateKey, wheelState.year, wheelState.month, wheelState.day)
                sheet.close()
            }
        }
    }
}
