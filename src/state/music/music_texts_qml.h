/*
 * Turns the list macro of music_texts.h into a QML singleton by passing it a macro that writes one
 * constant property for an entry.
 */
#pragma once

// The music screens' words (music_texts.h) for QML: MusicTexts.<name>.

#include "state/music/music_texts.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vorela {

// Each read decodes the UTF-8 text into a new QString. The closing private: puts the class back in
// its default access for what follows.
#define VORELA_MUSIC_TEXT_PROPERTY(name, text)                                                                 \
    Q_PROPERTY(QString name READ name CONSTANT)                                                                \
public:                                                                                                        \
    QString name() const { return QString::fromUtf8(text); }                                                   \
                                                                                                               \
private:

class MusicTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VORELA_MUSIC_TEXTS(VORELA_MUSIC_TEXT_PROPERTY)

public:
    using QObject::QObject;
};

#undef VORELA_MUSIC_TEXT_PROPERTY

} // namespace vorela
