import QtQuick
import QtQuick.Controls
import Vorela

// The crossed cloud of an entry kept on this computer until the next sync, with its tool tip.
Icon {
    id: mark
    name: "cloud_off"
    size: 16
    color: AppColors.muted
    Accessible.ignored: false
    Accessible.name: JournalTexts.unsentTooltip
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.text: JournalTexts.unsentTooltip
}
