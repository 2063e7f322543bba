#pragma once

// The background music screen's side: the service's music list (asked for once per screen) and each choice made
// there with its message. The choices themselves are kept by the account's MusicController, which finishes a
// choice still running when the screen closes; the screen's messages and state go with the screen.

#include "data/models/media_item.h"
#include "state/music/background_music_texts.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vorela {

class MusicController;

class MusicChoices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList tracks READ tracks NOTIFY listChanged)
    // "loading", "failed" or "ready".
    Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
    Q_PROPERTY(QString downloadingId READ downloadingId NOTIFY progressChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

public:
    explicit MusicChoices(QObject *parent = nullptr);
    ~MusicChoices() override;

    QVariantList tracks() const;
    QString listState() const { return m_listState; }
    QString downloadingId() const { return m_downloadingId; }
    double progress() const { return m_progress; }

    Q_INVOKABLE void loadList();
    // By the item's id in the loaded list; ignored while a download runs.
    Q_INVOKABLE void chooseTrack(const QString &id);
    // A file the user picked in the system's dialog.
    Q_INVOKABLE void chooseOwn(const QUrl &file);

signals:
    void listChanged();
    void progressChanged();

private:
    MusicController *controller() const;

    QList<MediaItem> m_tracks;
    QString m_listState = QStringLiteral("loading");
    QString m_downloadingId;
    double m_progress = 0;
};

#define VORELA_MUSIC_TEXT(name)                                                                                   \
    Q_PROPERTY(QString name READ name CONSTANT)                                                                \
public:                                                                                                        \
    QString name() const { return QString::fromUtf8(backgroundmusictexts::name); }                             \
                                                                                                               \
private:

class BackgroundMusicTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VORELA_MUSIC_TEXT(title)
    VORELA_MUSIC_TEXT(switchTitle)
    VORELA_MUSIC_TEXT(chooseFirst)
    VORELA_MUSIC_TEXT(volume)
    VORELA_MUSIC_TEXT(note)
    VORELA_MUSIC_TEXT(serverSection)
    VORELA_MUSIC_TEXT(listFailed)
    VORELA_MUSIC_TEXT(listEmpty)
    VORELA_MUSIC_TEXT(deviceSection)
    VORELA_MUSIC_TEXT(ownTrack)
    VORELA_MUSIC_TEXT(pickOther)
    VORELA_MUSIC_TEXT(pickOwn)
    VORELA_MUSIC_TEXT(pickTitle)
    VORELA_MUSIC_TEXT(audioFiles)

public:
    using QObject::QObject;
};

#undef VORELA_MUSIC_TEXT

} // namespace vorela
