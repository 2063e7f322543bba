/*
 * Exposes a few of the shell's words to QML as constant properties of a singleton, each getter
 * decoding its UTF-8 literal into a new QString when read.
 */
#pragma once

// The shell's words (shell_texts.h) for QML.

#include "app/shell_texts.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vorela {

// With appTitle this makes a property and a getter of that name, returning shelltexts::appTitle;
// the qualifier keeps the getter from naming itself. It ends in private access, so public members
// after it need their own label.
#define VORELA_SHELL_TEXT(name)                                                                                  \
    Q_PROPERTY(QString name READ name CONSTANT)                                                                \
public:                                                                                                        \
    QString name() const { return QString::fromUtf8(shelltexts::name); }                                       \
                                                                                                               \
private:

class ShellTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VORELA_SHELL_TEXT(appTitle)
    VORELA_SHELL_TEXT(searchTooltip)
    VORELA_SHELL_TEXT(closePage)

public:
    using QObject::QObject;
};

#undef VORELA_SHELL_TEXT

} // namespace vorela
