#pragma once

// Texts that came from outside the program (the service's records, file names), made safe to draw:
//  - the direction overrides U+202D and U+202E are dropped, so that a name cannot show its end first (a file
//    "gnp.exe" written with an override reading as "exe.png");
//  - C0 controls other than tab and newline are dropped;
//  - at most maxShownChars UTF-16 units are kept, cut at a character boundary (never inside a surrogate pair),
//    with "…" after a cut, so that no stored text, however long, costs a frame more than a few thousand
//    characters of layout.
// The user's own marks (ZWNJ, LRM, RLM, the embeddings and isolates) stay. The stored text is never changed:
// this is for what a screen shows.
//
// C++: displayText(text). QML: DisplayText.shown(text) and DisplayText.fileName(name).
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vorela {

inline constexpr qsizetype maxShownChars = 2000;

QString displayText(const QString &text, qsizetype maxChars = maxShownChars);
// A file name as shown to the user: displayText, on one line (newlines and tabs become spaces).
QString displayFileName(const QString &name, qsizetype maxChars = 255);

class DisplayText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QString shown(const QString &text) { return displayText(text); }
    Q_INVOKABLE static QString fileName(const QString &name) { return displayFileName(name); }
};

} // namespace vorela
