import QtQuick
import Vorela

// Holds the text field it sits in (its parent: a TextField or a TextArea) to `limit` code points without
// dropping what the field holds: of a typed or pasted text only the part that fits is taken, and an edit of
// which nothing fits is refused whole, the caret where it was. With `digits` only 0-9 and ۰-۹ of it are taken.
// A text put in with load() (a stored one, which may be longer than the limit) stays whole until the user
// shortens it. The field's own maximumLength must stay unset: it would cut a loaded text.
Item {
    id: limiter
    property int limit: 0
    property bool digits: false
    // The text as last taken.
    property string kept: ""
    readonly property Item field: parent

    // Puts `text` in the field as it is, whatever its length.
    function load(text) {
        kept = text
        field.text = text
    }

    visible: false

    Connections {
        target: limiter.field
        function onTextChanged() {
            const text = limiter.field.text
            if (text === limiter.kept)
                return
            const fitted = JournalSheets.fit(limiter.kept, text, limiter.limit, limiter.digits)
            limiter.kept = fitted.text
            if (fitted.text !== text) {
                limiter.field.text = fitted.text
                limiter.field.cursorPosition = Math.min(fitted.caret, limiter.field.length)
            }
        }
    }
}
