import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// The city whose prayer times the azan follows: the provinces of the city table, each opening to its cities,
// and a search over all cities. A tap on a city closes the page with it (`onPicked(city)`); the back arrow
// closes it without one.
FocusScope {
    id: page
    objectName: "cityPicker"
    property var current: ({})
    property var onPicked: null
    property alias model: cities
    readonly property bool hasCurrent: current !== null && current !== undefined && current.name !== undefined

    function pageOpened() {
        cities.current = page.hasCurrent ? page.current : {}
        if (!page.hasCurrent)
            search.forceActiveFocus()
    }
    function close() {
        const window = ApplicationWindow.window
        if (window)
            window.popPage()
    }
    function pick(city) {
        const answer = page.onPicked
        close()
        if (answer)
            answer(city)
    }
    Keys.onEscapePressed: close()

    CityPickerModel {
        id: cities
        Component.onCompleted: load()
    }

    component CityTile: ItemDelegate {
        id: tile
        property var city: ({})
        property bool showProvince: false
        objectName: "city_" + city.name
        width: ListView.view ? ListView.view.width : implicitWidth
        leftPadding: 16
        rightPadding: 16
        topPadding: 8
        bottomPadding: 8
        contentItem: RowLayout {
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: tile.city.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: AppColors.text
                }
                Label {
                    visible: tile.showProvince
                    Layout.fillWidth: true
                    text: cities.texts.provincePrefix + DisplayText.isolated(tile.city.province)
                    textFormat: Text.PlainText
                    color: AppColors.muted
                    font.pixelSize: 12
                }
            }
            Icon {
                objectName: "cityCurrent"
                visible: cities.isCurrent(tile.city.name, tile.city.province)
                name: "check"
                color: AppColors.accent
            }
        }
        onClicked: page.pick(tile.city)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AzanPageHeader {
            title: cities.texts.title
            onBackRequested: page.close()
        }

        BusyIndicator {
            objectName: "citiesLoading"
            visible: !cities.loaded
            running: visible
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 40
            Material.accent: "#0CA678"
        }
        Label {
            objectName: "citiesFailed"
            visible: cities.failed
            Layout.fillWidth: true
            Layout.margins: 24
            horizontalAlignment: Text.AlignHCenter
            text: cities.texts.tableFailed
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppColors.muted
        }

        TextField {
            id: search
            objectName: "citySearch"
            visible: cities.loaded && !cities.failed
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 4
            placeholderText: cities.texts.searchHint
            // Room for the search icon at the start side.
            leftPadding: LayoutMirroring.enabled ? 12 : 40
            rightPadding: LayoutMirroring.enabled ? 40 : 12
            maximumLength: 100
            Material.accent: AppColors.accent
            onTextChanged: cities.query = text
            Icon {
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                color: AppColors.muted
            }
        }

        Item {
            visible: cities.loaded && !cities.failed
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The provinces, each opening to its cities.
            PlainListView {
                id: provinceList
                objectName: "provinceList"
                anchors.fill: parent
                visible: !cities.searching
                clip: true
                bottomMargin: 24
                model: cities.provinces
                delegate: Column {
                    id: province
                    required property var modelData
                    property bool open: page.hasCurrent && page.current.province === modelData.name
                    width: provinceList.width
                    ItemDelegate {
                        objectName: "province_" + province.modelData.name
                        width: parent.width
                        leftPadding: 16
                        rightPadding: 16
                        onClicked: province.open = !province.open
                        contentItem: RowLayout {
                            spacing: 8
                            Label {
                                Layout.fillWidth: true
                                text: province.modelData.name
                                textFormat: Text.PlainText
                                color: AppColors.text
                                font.bold: province.open
                            }
                            Icon {
                                name: province.open ? "expand_less" : "expand_more"
                                color: province.open ? AppColors.accent : AppColors.muted
                            }
                        }
                    }
                    Repeater {
                        model: province.open ? province.modelData.cities : []
                        delegate: CityTile {
                            required property var modelData
                            width: province.width
                            leftPadding: 32
                            rightPadding: 32
                            city: modelData
                        }
                    }
                }
            }

            PlainListView {
                id: resultList
                objectName: "cityResults"
                anchors.fill: parent
                visible: cities.searching && cities.results.length > 0
                clip: true
                model: cities.searching ? cities.results : []
                delegate: CityTile {
                    required property var modelData
                    city: modelData
                    showProvince: true
                }
            }
            Label {
                objectName: "cityNoMatch"
                visible: cities.searching && cities.results.length === 0
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 24
                horizontalAlignment: Text.AlignHCenter
                text: cities.texts.noMatch
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppColors.muted
            }
        }
    }
}
