#pragma once

// The media picker's side of the choices, for one kind (the alarm sound or the background picture): the service's
// list, each choice made on the page (an item, the built-in one, or an own file) with its message, and the
// previews on one player. The choices themselves are kept by the account's AppearanceController, whose latest
// choice per kind wins; here only the latest tap reports "chosen" and the bar follows the latest download.

#include "data/models/media_item.h"
#include "services/media_playback.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>


namespace vorela {

class AppearanceController;

class AppearanceChoices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // "sound" or "background"; set before load().
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    // The service's items of the kind, each {id, title, url}.
    Q_PROPERTY(QVariantList items READ items NOTIFY listChanged)
    // The list request has not answered yet.
    Q_PROPERTY(bool loading READ loading NOTIFY listChanged)
    // The list request failed: the built-in and own entries stay usable under the failure line.
    Q_PROPERTY(bool failed READ failed NOTIFY listChanged)
    // The sound of the latest tap while it downloads ("" for none) and how far it is (0..1).
    Q_PROPERTY(QString downloadingId READ downloadingId NOTIFY progressChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    // The preview last started: an item's id, "device" for the own sound, "" for none. Stays after a preview
    // ends by itself.
    Q_PROPERTY(QString playing READ playing NOTIFY playingChanged)

public:
    static inline const QString kOwn = QStringLiteral("device");

    explicit AppearanceChoices(QObject *parent = nullptr);
    ~AppearanceChoices() override;

    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    bool isSound() const { return m_kind == QLatin1String("sound"); }
    QVariantList items() const;
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    QString downloadingId() const { return m_downloadingId; }
    double progress() const { return m_progress; }
    QString playing() const { return m_playing; }

    // Asks the service for the kind's list (once per page).
    Q_INVOKABLE void load();
    // An item of the list by its id, "" for the built-in one, of the page's kind. Nothing stops a second choice.
    Q_INVOKABLE void choose(const QString &id);
    Q_INVOKABLE void chooseSound(const QString &id);
    Q_INVOKABLE void chooseBackground(const QString &id);
    // A file the user picked in the system's dialog.
    Q_INVOKABLE void chooseOwnSound(const QUrl &file);
    Q_INVOKABLE void chooseOwnBackground(const QUrl &file);

    // Plays the item's sound, or stops it when it is the one playing. An address downloads would not take is
    // not played (one line).
    Q_INVOKABLE void preview(const QString &id);
    // The kept copy of the own sound.
    Q_INVOKABLE void previewOwn();
    Q_INVOKABLE void stopPreview();

signals:
    void kindChanged();
    void listChanged();
    void progressChanged();
    void playingChanged();

private:
    AppearanceController *controller() const;
    std::optional<MediaItem> find(const QString &id) const;
    // The item a tap on `id` chooses into `item` (none for the empty id); false when the id is not in the list.
    bool chosenItem(const QString &id, std::optional<MediaItem> &item) const;
    // A new tap: answers its number; only the latest one reports.
    quint64 tap() { return ++m_taps; }
    bool isLatest(quint64 tap) const { return tap == m_taps; }
    void play(const QString &mark, const QUrl &source);
    void setPlaying(const QString &mark);

    QString m_kind = QStringLiteral("sound");
    QList<MediaItem> m_items;
    bool m_loading = false;
    bool m_failed = false;
    bool m_requested = false;
    QString m_downloadingId;
    double m_progress = 0;
    quint64 m_taps = 0;
    QString m_playing;
    std::unique_ptr<MediaPlayback> m_player;
};

} // namespace vorela
