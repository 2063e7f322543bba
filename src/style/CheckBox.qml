import QtQuick
import QtQuick.Templates as T
import Vorela

// A check box: the accent with a black tick when checked, a muted2 line of 1.4 when not.
T.CheckBox {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    spacing: 8
    padding: 8

    indicator: Rectangle {
        objectName: "checkIndicator"
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 20
        implicitHeight: 20
        radius: 4
        readonly property bool on: control.checkState !== Qt.Unchecked
        color: on ? (control.enabled ? AppColors.accent : AppColors.muted3) : "transparent"
        border.width: on ? 0 : 1.4
        border.color: AppColors.muted2
        Behavior on color { ColorAnimation { duration: 120 } }
        Text {
            objectName: "checkMark"
            anchors.centerIn: parent
            visible: parent.on
            text: control.checkState === Qt.PartiallyChecked ? "remove" : "check"
            font.family: "Material Icons"
            font.pixelSize: 16
            color: "black"
        }
    }

    contentItem: Text {
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        font: control.font
        color: control.enabled ? AppColors.text : AppColors.muted2
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
