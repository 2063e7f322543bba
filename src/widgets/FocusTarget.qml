import QtQuick
import Vorela

// Makes the card or row it fills, drawn from plain items, a control of the keyboard and of screen readers (the
// pointer keeps its own mouse area): a stop of the Tab chain that Enter and Space activate, with the style's focus
// frame, told to a screen reader as a button called `name`; Up and Down step to the cards around it. Put it first
// among the card's children, so that Tab meets the card before the buttons inside it.
//
//     Rectangle { FocusTarget { name: card.title; onActivated: card.tapped() }  MouseArea { ... } }
Item {
    id: target
    property string name
    property int role: Accessible.Button
    property real radius: 12
    // How far inside the card's edge the frame stands: on a card whose own border is the accent, a frame on
    // that border would hardly show.
    property real frameInset: 0
    signal activated()

    anchors.fill: parent
    z: 10
    activeFocusOnTab: enabled && visible
    Accessible.role: role
    Accessible.name: name
    Accessible.focusable: true
    Accessible.onPressAction: target.activated()
    // Up and Down step along the list the card stands in, from card to card past the buttons inside them.
    Keys.onUpPressed: (event) => event.accepted = KeyboardFocus.stepRow(target.parent, false)
    Keys.onDownPressed: (event) => event.accepted = KeyboardFocus.stepRow(target.parent, true)
    Keys.onPressed: (event) => {
        const key = event.key
        if ((key !== Qt.Key_Return && key !== Qt.Key_Enter && key !== Qt.Key_Space)
                || (event.modifiers & ~Qt.KeypadModifier) !== Qt.NoModifier)
            return
        event.accepted = true
        target.activated()
    }

    FocusFrame {
        anchors.margins: target.frameInset
        radius: Math.max(0, target.radius - target.frameInset)
    }
}
