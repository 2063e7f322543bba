/*
 * Expands the shared text table into a QML singleton with one read-only string property for each
 * row. A read from QML goes to the generated getter, which decodes the row's UTF-8 literal into a
 * new QString; the object holds no state of its own.
 */
#pragma once

// The settings screens' words (settings_texts.h) for QML: SettingsTexts.<name>.

#include "state/settings/settings_texts.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vorela {

// The getter is declared public and the macro ends on private, so the next row begins from the
// same access as the first and the class must reopen public after the table. CONSTANT promises
// that the value does not change while the object lives, so bindings need no notify signal.
// Because the row's name becomes a member function, a name that QObject already uses, such as
// parent, would hide the inherited member.
#define VORELA_SETTINGS_TEXT_PROPERTY(name, text)                                                              \
    Q_PROPERTY(QString name READ name CONSTANT)                                                                \
public:                                                                                                        \
    QString name() const { return QString::fromUtf8(text); }                                                   \
                                                                                                               \
private:

// The QML engine creates the instance itself, which requires that the class stay
// default-constructible. moc expands the table macro to find the properties, so the header that
// defines it must be reachable when moc runs.
class SettingsTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VORELA_SETTINGS_TEXTS(VORELA_SETTINGS_TEXT_PROPERTY)

public:
    using QObject::QObject;
};

#undef VORELA_SETTINGS_TEXT_PROPERTY

} // namespace vorela
