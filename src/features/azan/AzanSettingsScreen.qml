import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// The azan settings: on or off, the city, the recording, the prayers that ring, today's six times at the
// chosen city and a test azan ten seconds ahead. Every change goes through the account's azan controller; the
// controls show what is stored, so a change that could not be stored falls back at once.
FocusScope {
    id: page
    objectName: "azanSettingsScreen"
    readonly property var azan: App.azan
    property alias model: settings

    function close() {
        const window = ApplicationWindow.window
        if (window)
            window.popPage()
    }
    // The city picker, handed the current city; a picked city is stored (and switches the azan on).
    function pickCity() {
        const window = ApplicationWindow.window
        if (!window)
            return
        window.pushPageAt(Qt.resolvedUrl("CityPickerScreen.qml"), {
            current: page.azan.hasCity ? { name: page.azan.cityName, province: page.azan.provinceName } : {},
            onPicked: function(city) { settings.chooseCity(city) }
        })
    }
    function openSound() {
        const window = ApplicationWindow.window
        if (window)
            window.pushPageAt(Qt.resolvedUrl("AzanSoundScreen.qml"), {})
    }

    Keys.onEscapePressed: close()

    // A prayer switched from the keyboard makes the table's rows anew; the new row of that prayer (its tick when
    // the tick was used) takes the focus back, so that the keyboard keeps its place.
    property var refocus: null
    function setPrayer(prayer, on, fromTick, hadFocus) {
        refocus = hadFocus ? { prayer: prayer, tick: fromTick } : null
        settings.setPrayer(prayer, on)
    }

    AzanSettingsModel {
        id: settings
    }

    component SettingsRow: ItemDelegate {
        id: row
        property string label
        property string value
        Layout.fillWidth: true
        leftPadding: 0
        rightPadding: 0
        contentItem: RowLayout {
            spacing: 8
            Label {
                text: row.label
                textFormat: Text.PlainText
                color: AppColors.text
            }
            Label {
                Layout.fillWidth: true
                // Mirrored with the page: the value stands at the row's end, by the chevron.
                horizontalAlignment: Text.AlignRight
                text: row.value
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppColors.primaryPale
            }
            Icon {
                name: "chevron_left"
                color: AppColors.muted
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AzanPageHeader {
            title: settings.texts.title
            onBackRequested: page.close()
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: column.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                x: 16
                y: 16
                width: scroller.width - 32
                spacing: 0

                SectionCard {
                    objectName: "azanPlayCard"
                    Layout.fillWidth: true
                    title: settings.texts.playCard
                    icon: "mosque"
                    highlighted: page.azan.active

                    ColumnLayout {
                        width: parent.width
                        spacing: 0
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    text: settings.texts.switchTitle
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    color: AppColors.text
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: settings.texts.switchHint
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    color: AppColors.muted
                                    font.pixelSize: 12
                                }
                            }
                            Switch {
                                id: enabledSwitch
                                objectName: "azanEnabled"
                                checked: page.azan.enabled
                                Accessible.name: settings.texts.switchTitle
                                Material.accent: AppColors.accent
                                onToggled: {
                                    const wanted = checked
                                    checked = Qt.binding(function() { return page.azan.enabled })
                                    if (wanted && !page.azan.hasCity)
                                        page.pickCity()
                                    else
                                        settings.setEnabled(wanted)
                                }
                            }
                        }
                        SettingsRow {
                            objectName: "azanCityRow"
                            label: settings.texts.cityRow
                            value: page.azan.hasCity ? page.azan.cityName : settings.texts.chooseCity
                            onClicked: page.pickCity()
                        }
                        SettingsRow {
                            objectName: "azanSoundRow"
                            label: settings.texts.soundRow
                            value: settings.soundText
                            onClicked: page.openSound()
                        }
                    }
                }

                Item { Layout.preferredHeight: 12 }

                SectionCard {
                    objectName: "azanNoCity"
                    visible: !page.azan.hasCity
                    Layout.fillWidth: true
                    title: settings.texts.noCityTitle
                    icon: "location_city"
                    Label {
                        width: parent.width
                        text: settings.texts.noCityHint
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: AppColors.muted
                    }
                }

                SectionCard {
                    objectName: "azanTodayTable"
                    visible: page.azan.hasCity
                    Layout.fillWidth: true
                    title: settings.tableTitle
                    icon: "schedule"
                    ColumnLayout {
                        width: parent.width
                        spacing: 0
                        Label {
                            objectName: "azanTodayDate"
                            Layout.fillWidth: true
                            Layout.bottomMargin: 4
                            text: settings.dateText
                            textFormat: Text.PlainText
                            color: AppColors.muted
                            font.pixelSize: 12
                        }
                        Repeater {
                            model: settings.rows
                            delegate: Loader {
                                required property var modelData
                                Layout.fillWidth: true
                                sourceComponent: modelData.kind === "azan" ? azanRow : infoRow
                                property var row: modelData
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            text: settings.texts.tickNote
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: "#6B7280"
                            font.pixelSize: 12
                        }
                    }
                }

                Item { Layout.preferredHeight: 12 }

                OutlinedRingButton {
                    objectName: "azanTest"
                    Layout.fillWidth: true
                    text: settings.texts.testButton
                    iconName: "volume_up"
                    tint: AppColors.accent
                    outline: AppColors.accent
                    font.pixelSize: 15
                    onClicked: settings.testAzan()
                }

                Item { Layout.preferredHeight: 16 }

                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: settings.texts.methodNote
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#6B7280"
                    font.pixelSize: 12
                }
            }
        }
    }

    Component {
        id: azanRow
        ItemDelegate {
            id: tile
            objectName: "azanRow_" + row.prayer
            leftPadding: 0
            rightPadding: 0
            onClicked: page.setPrayer(row.prayer, !row.ticked, false, activeFocus)
            function takeFocusBack() {
                const wanted = page.refocus
                if (!wanted || wanted.prayer !== row.prayer)
                    return
                page.refocus = null
                if (wanted.tick)
                    tick.forceActiveFocus(Qt.TabFocusReason)
                else
                    tile.forceActiveFocus(Qt.TabFocusReason)
            }
            Component.onCompleted: Qt.callLater(takeFocusBack)
            contentItem: RowLayout {
                spacing: 8
                CheckBox {
                    id: tick
                    objectName: "azanTick_" + tile.row.prayer
                    checked: tile.row.ticked
                    Accessible.name: tile.row.label
                    padding: 0
                    Material.accent: AppColors.accent
                    onToggled: page.setPrayer(tile.row.prayer, checked === true, true, activeFocus)
                }
                Label {
                    Layout.fillWidth: true
                    text: tile.row.label
                    textFormat: Text.PlainText
                    color: AppColors.text
                    font.weight: Font.Bold
                }
                Label {
                    objectName: "azanTime_" + tile.row.prayer
                    text: tile.row.time
                    textFormat: Text.PlainText
                    color: AppColors.primaryLight
                    font.pixelSize: 18
                    font.bold: true
                }
            }
            readonly property var row: parent ? parent.row : ({})
        }
    }
    Component {
        id: infoRow
        RowLayout {
            readonly property var row: parent ? parent.row : ({})
            spacing: 8
            height: 36
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 40
                text: row.label
                textFormat: Text.PlainText
                color: AppColors.muted
            }
            Label {
                text: row.time
                textFormat: Text.PlainText
                color: AppColors.muted
            }
        }
    }
}
