import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// The calendar tab: the Jalali month grid with Fridays and Iran's holidays, the chosen day's card and the
// month's holidays. Page Up / Page Down and a quick horizontal drag step months.
FocusScope {
    id: screen

    property alias calendar: monthModel

    // Colours from the app's palette; accent and danger carry meaning and are the same in both themes.
    property QtObject colors: QtObject {
        readonly property color accent: AppColors.accent
        readonly property color danger: AppColors.danger
        readonly property color note: AppColors.muted2
        readonly property color text: AppColors.text
        readonly property color textSoft: AppColors.textSoft
        readonly property color muted: AppColors.muted
        readonly property color panel: AppColors.panel
        readonly property color border: AppColors.border
        readonly property color borderSoft: AppColors.borderSoft
        readonly property color hover: Qt.rgba(0.5, 0.5, 0.5, 0.12)
        readonly property color primaryDark: AppColors.primaryDark
        readonly property color failedBg: AppColors.failedBg
        readonly property color failedText: AppColors.failedText
    }

    focus: true
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_PageUp) {
            monthModel.shift(-1)
            event.accepted = true
        } else if (event.key === Qt.Key_PageDown) {
            monthModel.shift(+1)
            event.accepted = true
        }
    }

    CalendarMonthModel {
        id: monthModel
        objectName: "calendarModel"
    }

    // A tray-resident window may stay open past midnight; look at the clock again whenever it comes back.
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                monthModel.refreshToday()
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(scroller.availableWidth - 32, 620)
            x: (scroller.availableWidth - width) / 2
            spacing: 12

            Item { implicitHeight: 4 }

            CalendarMonthHeader {
                Layout.fillWidth: true
                calendar: monthModel
                colors: screen.colors
                onPickRequested: picker.openAt(monthModel.year, monthModel.month)
            }

            CalendarCard {
                Layout.fillWidth: true
                color: screen.colors.panel
                border.color: screen.colors.borderSoft
                CalendarMonthGrid {
                    width: parent.width
                    calendar: monthModel
                    colors: screen.colors
                }
            }

            CalendarSelectedDay {
                Layout.fillWidth: true
                calendar: monthModel
                colors: screen.colors
            }

            CalendarCard {
                Layout.fillWidth: true
                color: screen.colors.panel
                border.color: screen.colors.borderSoft
                title: monthModel.holidaysTitle
                icon: "eventBusy"
                titleColor: screen.colors.text
                iconColor: screen.colors.danger
                Column {
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: monthModel.monthHolidays
                        delegate: CalendarHolidayRow {
                            required property var modelData
                            width: parent.width
                            holiday: modelData
                            colors: screen.colors
                        }
                    }
                    Text {
                        width: parent.width
                        visible: monthModel.monthHolidays.length === 0
                        text: monthModel.texts.noHolidays
                        textFormat: Text.PlainText
                        color: screen.colors.muted
                        wrapMode: Text.Wrap
                    }
                }
            }

            Text {
                objectName: "estimateNote"
                Layout.fillWidth: true
                visible: monthModel.estimateNote !== ""
                text: monthModel.estimateNote
                textFormat: Text.PlainText
                color: screen.colors.note
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }

            Item { implicitHeight: 12 }
        }
    }

    // A quick horizontal drag anywhere steps the month: to the right the next one, to the left the previous.
    DragHandler {
        target: null
        yAxis.enabled: false
        property real lastSpeed: 0
        property real lastX: 0
        property double lastMove: 0
        onCentroidChanged: {
            if (active && centroid.position.x !== lastX) {
                lastX = centroid.position.x
                lastSpeed = centroid.velocity.x
                lastMove = Date.now()
            }
        }
        onActiveChanged: {
            if (active) {
                lastX = centroid.position.x
                lastSpeed = 0
                return
            }
            // A drag held still for a moment before letting go is no swipe.
            if (Date.now() - lastMove < 100)
                monthModel.swipe(lastSpeed)
        }
    }

    CalendarMonthPicker {
        id: picker
        parent: Overlay.overlay
        rightToLeft: screen.LayoutMirroring.enabled
        calendar: monthModel
        colors: screen.colors
        onPicked: (year, month) => monthModel.showMonth(year, month)
    }
}
