import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorela

// The shell's app bar: the logo and title at the start, then the search button and the space switch.
Rectangle {
    id: bar
    property string title
    property bool showSearch: false
    property bool showSpaceSwitch: false

    implicitHeight: 56
    color: Qt.rgba(AppColors.panel.r, AppColors.panel.g, AppColors.panel.b, 0.9)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 4

        LogoTitle {
            Layout.fillWidth: true
            title: bar.title
        }
        IconButton {
            objectName: "searchButton"
            visible: bar.showSearch
            iconName: "search"
            tip: ShellTexts.searchTooltip
            // By address: nothing of the search is compiled before it is first opened.
            onClicked: {
                const window = ApplicationWindow.window
                const frame = window.pushPageAt(Qt.resolvedUrl("../features/search/TaskSearchScreen.qml"))
                if (frame && frame.page)
                    frame.page.closeRequested.connect(window.popPage)
            }
        }
        SpaceSwitch {
            visible: bar.showSpaceSwitch
        }
        Item {
            visible: bar.showSpaceSwitch
            implicitWidth: 10
        }
    }
}
