import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The custom range: two Jalali date fields; "نمایش" only for a valid pair, with a red line when the first date
// is after the second.
Dialog {
    id: dialog
    property ProgressViewModel view
    property string fromKey
    property string toKey
    readonly property bool valid: view ? view.validRange(fromKey, toKey) : false
    readonly property string problem: view ? view.rangeError(fromKey, toKey) : ""
    signal chosen(string fromKey, string toKey)

    function openOn(first, last) {
        fromKey = first
        toKey = last
        fields.active = false
        fields.active = true
        open()
    }

    objectName: "rangeDialog"
    heading: dialog.view ? dialog.view.texts.dialogTitle : ""
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    width: Math.min(400, (parent ? parent.width : 400) - 32)
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    header: Label {
        text: dialog.view ? dialog.view.texts.dialogTitle : ""
        textFormat: Text.PlainText
        padding: 20
        bottomPadding: 0
        font.pixelSize: 17
        font.bold: true
        color: AppColors.text
    }
    contentItem: FocusScope {
        implicitHeight: column.implicitHeight
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        ColumnLayout {
            id: column
            width: parent.width
            spacing: 8
            // Made afresh on each opening, so that the fields show the range they open on.
            Loader {
                id: fields
                Layout.fillWidth: true
                sourceComponent: ColumnLayout {
                    spacing: 8
                    Label {
                        text: dialog.view.texts.from
                        textFormat: Text.PlainText
                        color: AppColors.textSoft
                    }
                    JalaliDateField {
                        objectName: "fromField"
                        Layout.fillWidth: true
                        label: dialog.view.texts.from
                        value: dialog.fromKey
                        hint: dialog.view.texts.pickDate
                        minYearsBack: -1
                        maxYearsBack: 5
                        onPicked: (key) => dialog.fromKey = key
                    }
                    Label {
                        text: dialog.view.texts.to
                        textFormat: Text.PlainText
                        color: AppColors.textSoft
                    }
                    JalaliDateField {
                        objectName: "toField"
                        Layout.fillWidth: true
                        label: dialog.view.texts.to
                        value: dialog.toKey
                        hint: dialog.view.texts.pickDate
                        minYearsBack: -1
                        maxYearsBack: 5
                        onPicked: (key) => dialog.toKey = key
                    }
                }
            }
            Label {
                objectName: "rangeProblem"
                visible: dialog.problem.length > 0
                Layout.fillWidth: true
                text: dialog.problem
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: "#EF4444"
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "rangeCancel"
                    flat: true
                    text: dialog.view ? dialog.view.texts.cancel : ""
                    onClicked: dialog.reject()
                }
                Button {
                    objectName: "rangeShow"
                    flat: true
                    enabled: dialog.valid
                    text: dialog.view ? dialog.view.texts.show : ""
                    onClicked: {
                        dialog.chosen(dialog.fromKey, dialog.toKey)
                        dialog.accept()
                    }
                }
            }
        }
    }
}
