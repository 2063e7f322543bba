import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The task search, a full page: the search field in the bar, then a hint, or the count and one card per
// found task of either space. It reads the planner and changes nothing; results follow the planner's state.
// A focus scope, so that the frame's focus on the page reaches the field instead of taking it away.
FocusScope {
    id: page
    signal closeRequested()
    property alias model: search
    property alias field: field
    // The frame draws the app's background picture behind the search.
    readonly property bool appBackground: true

    Component.onCompleted: field.forceActiveFocus()

    TaskSearchModel {
        id: search
        objectName: "searchModel"
        planner: App.planner
        query: field.text
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 6
            spacing: 4
            IconButton {
                objectName: "closeSearch"
                iconName: "arrow_forward"
                tip: ShellTexts.closePage
                onClicked: page.closeRequested()
            }
            TextField {
                id: field
                objectName: "searchField"
                focus: true
                EnterKey.type: Qt.EnterKeySearch
                Layout.fillWidth: true
                placeholderText: search.texts.fieldHint
                inputMethodHints: Qt.ImhNoPredictiveText
                background: Item {}
                color: AppColors.text
                font.pixelSize: 16
                Keys.onEscapePressed: page.closeRequested()
            }
            IconButton {
                objectName: "clearSearch"
                visible: field.text.length > 0
                iconName: "close"
                tip: search.texts.clear
                onClicked: {
                    field.clear()
                    field.forceActiveFocus()
                }
            }
        }

        ScrollView {
            objectName: "searchHint"
            visible: search.view !== "results"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ColumnLayout {
                width: parent.width
                spacing: 12
                Item { implicitHeight: 48 }
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "search"
                    size: 48
                    color: AppColors.muted3
                }
                Label {
                    objectName: "searchHintText"
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    horizontalAlignment: Text.AlignHCenter
                    text: search.hintText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppColors.muted
                }
            }
        }

        PlainListView {
            id: results
            objectName: "searchResults"
            visible: search.view === "results"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            topMargin: 8
            bottomMargin: 24
            spacing: 10
            model: search
            header: Label {
                objectName: "searchCount"
                x: 16
                width: results.width - 32
                bottomPadding: 10
                text: search.countText
                textFormat: Text.PlainText
                color: AppColors.muted
                font.pixelSize: 12
            }
            delegate: SearchResultCard {
                x: 16
                width: results.width - 32
            }
        }
    }
}
