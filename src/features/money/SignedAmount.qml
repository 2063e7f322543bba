import QtQuick
import QtQuick.Controls
import Vorela

// A signed amount ("−۵٬۰۰۰", "+۱۰۰") drawn left to right whatever the text around it: a leading left-to-right
// mark makes the amount its own run, so the sign stays on the left of the digits in right-to-left layouts.
Label {
    property string amount
    text: "\u200E" + amount
    textFormat: Text.PlainText
    Accessible.name: amount
}
