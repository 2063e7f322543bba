import QtQuick
import QtQuick.Templates as T
import Vorela

// A radio button: the accent when selected, muted2 otherwise.
T.RadioButton {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    spacing: 8
    padding: 8

    indicator: Rectangle {
        objectName: "radioIndicator"
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 20
        implicitHeight: 20
        radius: 10
        color: "transparent"
        border.width: 2
        border.color: control.checked ? AppColors.accent : AppColors.muted2
        Rectangle {
            anchors.centerIn: parent
            width: 10
            height: 10
            radius: 5
            color: AppColors.accent
            visible: control.checked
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
