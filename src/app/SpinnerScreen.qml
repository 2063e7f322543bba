import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vorela

// What a gate shows while it waits.
Rectangle {
    color: AppColors.background
    BusyIndicator {
        anchors.centerIn: parent
        running: true
        Material.accent: AppColors.accent
    }
}
