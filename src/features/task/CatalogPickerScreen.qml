import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The full page on which a ready-made task is picked from the suggestion catalog of one space, by walking its
// groups or by searching. A pick closes the page through `onPicked({id, title})`. Back (the button or Escape)
// leaves the last opened group; at the top level or while searching it closes the page without a pick.
// Up and Down move through the list, Enter opens the row.
//
// Opened through the window: showCatalogPicker(space, onPicked).
FocusScope {
    id: page
    objectName: "catalogPicker"
    property string space: "daily"
    property var onPicked: null
    property alias catalog: catalogState

    function pageOpened() {
        search.forceActiveFocus()
    }
    function close() {
        const window = ApplicationWindow.window
        if (window)
            window.popPage()
    }
    function requestBack() {
        if (!catalogState.back())
            close()
    }
    function activate(row) {
        const picked = catalogState.activate(row)
        if (picked.id === undefined) {
            list.currentIndex = 0
            return
        }
        const answer = page.onPicked
        close()
        if (answer)
            answer(picked)
    }

    Keys.onEscapePressed: requestBack()

    CatalogPickerModel {
        id: catalogState
        objectName: "catalogModel"
        space: page.space
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            spacing: 4
            IconButton {
                objectName: "catalogBack"
                iconName: "arrow_forward"
                tip: TaskTexts.backTooltip
                onClicked: page.requestBack()
            }
            Label {
                objectName: "catalogTitle"
                Layout.fillWidth: true
                text: catalogState.title
                textFormat: Text.PlainText
                font.pixelSize: 18
                font.bold: true
                elide: Text.ElideRight
                color: AppColors.text
            }
        }

        TextField {
            id: search
            objectName: "catalogSearch"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 4
            // The search icon stands at the start edge, on the right in a right-to-left layout.
            leftPadding: LayoutMirroring.enabled ? 12 : 40
            rightPadding: LayoutMirroring.enabled ? 40 : 12
            placeholderText: TaskTexts.catalogSearchHint
            Accessible.name: TaskTexts.catalogSearchHint
            selectByMouse: true
            onTextChanged: catalogState.query = text
            Keys.onDownPressed: {
                list.forceActiveFocus()
                list.currentIndex = 0
            }
            Keys.onReturnPressed: if (catalogState.count > 0) page.activate(0)
            Keys.onEnterPressed: if (catalogState.count > 0) page.activate(0)
            Icon {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 20
                color: AppColors.muted
            }
        }

        ItemDelegate {
            objectName: "catalogBreadcrumb"
            visible: catalogState.breadcrumb.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            implicitHeight: 40
            onClicked: catalogState.leaveGroup()
            Accessible.name: catalogState.breadcrumb
            contentItem: RowLayout {
                spacing: 8
                Icon {
                    name: "arrow_forward"
                    size: 20
                    color: AppColors.accent
                }
                Label {
                    Layout.fillWidth: true
                    text: catalogState.breadcrumb
                    textFormat: Text.PlainText
                    elide: Text.ElideLeft
                    color: AppColors.primaryPale
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                objectName: "catalogEmpty"
                visible: catalogState.count === 0
                anchors.centerIn: parent
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: catalogState.emptyText
                textFormat: Text.PlainText
                color: AppColors.muted
            }

            PlainListView {
                id: list
                objectName: "catalogList"
                anchors.fill: parent
                visible: catalogState.count > 0
                clip: true
                model: catalogState
                bottomMargin: 24
                keyNavigationEnabled: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                Keys.onReturnPressed: page.activate(currentIndex)
                Keys.onEnterPressed: page.activate(currentIndex)
                Keys.onUpPressed: (event) => {
                    if (currentIndex <= 0)
                        search.forceActiveFocus()
                    else
                        decrementCurrentIndex()
                }
                delegate: ItemDelegate {
                    id: row
                    required property int index
                    required property string itemId
                    required property string title
                    required property bool isGroup
                    required property string path
                    objectName: "catalogRow_" + itemId
                    width: list.width
                    highlighted: ListView.isCurrentItem && list.activeFocus
                    focusPolicy: Qt.NoFocus
                    Accessible.name: title
                    onClicked: page.activate(index)
                    contentItem: RowLayout {
                        spacing: 14
                        Icon {
                            name: row.isGroup ? "folder" : "task_alt"
                            size: 22
                            color: row.isGroup ? AppColors.primaryLight : AppColors.accent
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: row.title
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: AppColors.text
                            }
                            Label {
                                visible: row.path.length > 0
                                Layout.fillWidth: true
                                text: row.path
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: 12
                                color: AppColors.muted2
                            }
                        }
                        Icon {
                            visible: row.isGroup
                            name: "chevron_left"
                            size: 22
                            color: AppColors.muted
                        }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: AppColors.border
                        visible: row.index < list.count - 1
                    }
                }
            }
        }
    }
}
