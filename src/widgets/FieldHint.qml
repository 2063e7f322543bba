import QtQuick
import QtQuick.Controls
import Vorela

// The hint of a centred text field, shown while the field is empty, also while it has the focus (the style hides
// its own placeholder then). Put it inside the field and make the field's placeholderTextColor transparent.
Label {
    readonly property TextField field: parent
    anchors.fill: parent
    anchors.leftMargin: field.leftPadding
    anchors.rightMargin: field.rightPadding
    anchors.topMargin: field.topPadding
    anchors.bottomMargin: field.bottomPadding
    visible: field.length === 0 && field.preeditText.length === 0
    text: field.placeholderText
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    font: field.font
    color: AppColors.muted
    elide: Text.ElideRight
}
