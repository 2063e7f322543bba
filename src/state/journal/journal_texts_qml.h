/*
 * Turns the name and text pairs of one list macro into constant string properties on a QML
 * singleton, so a pair added to that list needs no further edit here.
 */
#pragma once

// The journal screens' words (journal_texts.h) for QML: JournalTexts.<name>.

#include "state/journal/journal_texts.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vorela {

// Ends in a private section, so whatever follows the list in the class must state its access
// again, as the constructor does.
#define VORELA_JOURNAL_TEXT_PROPERTY(name, text)                                                               \
    Q_PROPERTY(QString name READ name CONSTANT)                                                                \
public:                                                                                                        \
    QString name() const { return QString::fromUtf8(text); }                                                   \
                                                                                                               \
private:

class JournalTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VORELA_JOURNAL_TEXTS(VORELA_JOURNAL_TEXT_PROPERTY)

public:
    using QObject::QObject;
};

#undef VORELA_JOURNAL_TEXT_PROPERTY

} // namespace vorela
