import QtQuick
import QtQuick.Controls
import Vorela

// A page number field: only 0-9 and ۰-۹, at most six of them, also when pasted.
TextField {
    inputMethodHints: Qt.ImhDigitsOnly
    onTextChanged: {
        const kept = JournalSheets.digits(text, JournalSheets.pageDigits)
        if (kept !== text)
            text = kept
    }
}
