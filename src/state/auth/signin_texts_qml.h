/*
 * Makes the UTF-8 constants of the *_texts.h namespaces readable from QML as constant string
 * properties, with one singleton per group of words. Each use of the macro adds a property and its
 * getter to the class around it, so a new word needs its constant in the namespace and one line
 * here. The macro is undefined at the end so that it does not reach the files that include this
 * header.
 */
#pragma once

// The words of the sign-in, onboarding and update screens and of the own-file tile (their *_texts.h headers) for QML.

#include "services/avatar_texts.h"
#include "services/device_media_texts.h"
#include "state/auth/login_texts.h"
#include "state/onboarding/profile_texts.h"
#include "state/onboarding/welcome_texts.h"
#include "state/update/update_texts.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vorela {

// VORELA_QML_TEXT(logintexts, phoneHint) gives a property phoneHint whose getter returns
// logintexts::phoneHint; the namespace is needed because the getter hides the constant of the same
// name. It ends in a private section, so each class has to reopen public before it inherits the
// constructors.
#define VORELA_QML_TEXT(space, name)                                                                             \
    Q_PROPERTY(QString name READ name CONSTANT)                                                                \
public:                                                                                                        \
    QString name() const { return QString::fromUtf8(space::name); }                                            \
                                                                                                               \
private:

// Holds fixed words alone: the title, subtitle and resend label change with the login state and
// come from LoginController.
class LoginTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VORELA_QML_TEXT(logintexts, phoneHint)
    VORELA_QML_TEXT(logintexts, requestButton)
    VORELA_QML_TEXT(logintexts, verifyButton)
    VORELA_QML_TEXT(logintexts, changeNumber)

public:
    using QObject::QObject;
};

// A name that welcometexts does not declare fails to compile here instead of showing up as an
// empty text on the screen.
class WelcomeTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VORELA_QML_TEXT(welcometexts, greetingEnd)
    VORELA_QML_TEXT(welcometexts, permissionsTitle)
    VORELA_QML_TEXT(welcometexts, remindersNote)
    VORELA_QML_TEXT(welcometexts, nothingNeeded)
    VORELA_QML_TEXT(welcometexts, allow)
    VORELA_QML_TEXT(welcometexts, allowAll)
    VORELA_QML_TEXT(welcometexts, start)

public:
    using QObject::QObject;
};

// QML finds these by name, so their order is free, but renaming a constant renames its property
// and the QML that reads it must follow.
class ProfileTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VORELA_QML_TEXT(profiletexts, editTitle)
    VORELA_QML_TEXT(profiletexts, continueButton)
    VORELA_QML_TEXT(profiletexts, saveButton)
    VORELA_QML_TEXT(profiletexts, welcome)
    VORELA_QML_TEXT(profiletexts, intro)
    VORELA_QML_TEXT(profiletexts, avatarCaption)
    VORELA_QML_TEXT(profiletexts, nameLabel)
    VORELA_QML_TEXT(profiletexts, nameHint)
    VORELA_QML_TEXT(profiletexts, ageHeading)
    VORELA_QML_TEXT(profiletexts, birthDateHeading)
    VORELA_QML_TEXT(profiletexts, nameSpoken)
    VORELA_QML_TEXT(profiletexts, ageSpoken)
    VORELA_QML_TEXT(profiletexts, birthDateSpoken)
    VORELA_QML_TEXT(profiletexts, birthDateChoice)
    VORELA_QML_TEXT(profiletexts, ageChoice)
    VORELA_QML_TEXT(profiletexts, ageLabel)
    VORELA_QML_TEXT(profiletexts, birthDateHint)
    VORELA_QML_TEXT(profiletexts, birthDateNote)
    VORELA_QML_TEXT(profiletexts, educationHeading)
    VORELA_QML_TEXT(profiletexts, dayLabel)
    VORELA_QML_TEXT(profiletexts, monthLabel)
    VORELA_QML_TEXT(profiletexts, yearLabel)

public:
    using QObject::QObject;
};

class AvatarTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VORELA_QML_TEXT(avatartexts, fromGallery)
    VORELA_QML_TEXT(avatartexts, fromCamera)
    VORELA_QML_TEXT(avatartexts, remove)
    VORELA_QML_TEXT(avatartexts, pickTitle)
    VORELA_QML_TEXT(avatartexts, pictureFiles)

public:
    using QObject::QObject;
};

// QML reads each word through its singleton, as in UpdateTexts.title, so a plain name like title
// can be used again in another class.
class UpdateTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VORELA_QML_TEXT(updatetexts, title)
    VORELA_QML_TEXT(updatetexts, explanation)
    VORELA_QML_TEXT(updatetexts, downloadButton)
    VORELA_QML_TEXT(updatetexts, openFailed)

public:
    using QObject::QObject;
};

// The QML name is shorter than the namespace: the words come from devicemediatexts.
class MediaTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VORELA_QML_TEXT(devicemediatexts, ownFileSelected)
    VORELA_QML_TEXT(devicemediatexts, ownFilePick)
    VORELA_QML_TEXT(devicemediatexts, ownFileChangeHint)
    VORELA_QML_TEXT(devicemediatexts, ownFilePickHint)

public:
    using QObject::QObject;
};

#undef VORELA_QML_TEXT

} // namespace vorela
