#pragma once

// Texts that came from outside the program (the service's records, file names), made safe to draw:
//  - the direction overrides U+202D and U+202E are dropped, so that a name cannot show its end first (a file
//    "gnp.exe" written with an override reading as "exe.png");
//  - C0 controls other than tab and newline are dropped;
//  - at most maxShownChars UTF-16 units are kept, cut at a character boundary (never inside a surrogate pair),
//    with "…" after a cut, so that no stored text, however long, costs a frame more than a few thousand
//    characters of layout.
//  - the isolates (U+2066 to U+2069) are balanced: a PDI that closes nothing is dropped and every isolate left
//    open is closed at the end, so that a text can neither close an isolate it did not open nor leave the rest of
//    a line inside one of its own; an isolate that holds the whole text is unwrapped, so that the text's own
//    letters give its direction.
// The user's other marks (ZWNJ, LRM, RLM, the embeddings) stay. The stored text is never changed: this is for
// what a screen shows.
//
// isolated(name) is the one way to put a name from outside (a file, song, playlist, device, task or book title)
// into a composed Persian line: the shown name between FSI and PDI, so that it takes its own direction inside the
// line while the line keeps the direction of its Persian words. A line that is only the name shows
// displayText(name) instead, in its own direction.
//
// C++: displayText(text), isolated(name). QML: DisplayText.shown(text), DisplayText.fileName(name),
// DisplayText.isolated(name), DisplayText.line(text), DisplayText.fileFilters(filters).
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace vorela {

inline constexpr qsizetype maxShownChars = 2000;

QString displayText(const QString &text, qsizetype maxChars = maxShownChars);
// A file name as shown to the user: displayText, on one line (newlines and tabs become spaces).
QString displayFileName(const QString &name, qsizetype maxChars = 255);
// FSI + displayText(name) on one line + PDI.
QString isolated(const QString &name, qsizetype maxChars = maxShownChars);
// An outside text shown as a line (or lines) of its own in a right-to-left screen: displayText(text) with each
// paragraph given a right-to-left base direction (an RLM first), so that a text beginning with a Latin word
// ("Nova Reed امروز با من قدم زد.") still reads from the right, its full stop at its end, and sits on the reading
// side of its card. A paragraph without a right-to-left letter is also put in a left-to-right isolate, so that it
// reads left to right inside itself with its own punctuation where it wrote it ("Hello!", not "!Hello").
QString displayLine(const QString &text, qsizetype maxChars = maxShownChars);
// A file dialog's filter ("تصویرها (*.jpg *.png)") as a right-to-left dialog shows it: the pattern list is given a
// left-to-right embedding that runs to the end of the line (an LRE before its parenthesis), so that the
// patterns read "(*.jpg *.png)" left of the description. The embedding stands before the parenthesis, where
// the dialogs' own parsing of "description (patterns)" takes it for part of the description. A filter without a
// pattern list is answered unchanged.
QString displayFileFilter(const QString &filter);

class DisplayText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QString shown(const QString &text) { return displayText(text); }
    Q_INVOKABLE static QString fileName(const QString &name) { return displayFileName(name); }
    Q_INVOKABLE static QString isolated(const QString &name) { return vorela::isolated(name); }
    Q_INVOKABLE static QString line(const QString &text) { return displayLine(text); }
    Q_INVOKABLE static QStringList fileFilters(const QStringList &filters)
    {
        QStringList out;
        for (const QString &filter : filters)
            out.append(displayFileFilter(filter));
        return out;
    }
};

} // namespace vorela
