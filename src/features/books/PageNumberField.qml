import QtQuick
import QtQuick.Controls
import Vorela

// A page number field: only 0-9 and ۰-۹, at most six of them typed, also when pasted. A stored number put in
// with load() stays whole, whatever its length or sign, until the user changes it.
TextField {
    function load(text) { digitLimit.load(text) }

    inputMethodHints: Qt.ImhDigitsOnly
    InputLimit {
        id: digitLimit
        limit: JournalSheets.pageDigits
        digits: true
    }
}
