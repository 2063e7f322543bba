#pragma once

// The azan recording page's side: the service's list of recordings (asked once per page), the choice of one,
// of the built-in one or of an own file, each with its message, and the previews. Only the latest choice
// speaks: a download that a later choice overtook ends silently and leaves the later one's progress shown.
//
// A preview plays what the download would fetch and nothing else: the built-in asset, the own copy, or a
// service address that is absolute http(s) with a host, or a path under the API base (resolved against it).

#include "data/models/media_item.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace vorela {

class AzanController;
class RingPlayer;

class AzanSoundChoices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY itemsChanged)
    Q_PROPERTY(bool listFailed READ listFailed NOTIFY itemsChanged)
    // The recording being downloaded for the latest choice ("" for none), and how far it is (0..1).
    Q_PROPERTY(QString downloadingId READ downloadingId NOTIFY progressChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    // The tile whose preview was started last ("built-in", "device", an item's id), or "".
    Q_PROPERTY(QString playingId READ playingId NOTIFY playingChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    static constexpr int kPreviewId = 1;
    static inline const QString kBuiltInId = QStringLiteral("built-in");
    static inline const QString kDeviceId = QStringLiteral("device");

    struct Dependencies
    {
        std::function<QFuture<QList<MediaItem>>()> list;
        std::function<AzanController *()> controller;
        // The address of a path under the API base.
        std::function<QUrl(const QString &path)> resolve;
        RingPlayer *player = nullptr; // must outlive the choices
    };

    explicit AzanSoundChoices(QObject *parent = nullptr);
    AzanSoundChoices(Dependencies dependencies, QObject *parent = nullptr);
    ~AzanSoundChoices() override;

    QVariantList items() const;
    bool loading() const { return m_loading; }
    bool listFailed() const { return m_listFailed; }
    QString downloadingId() const { return m_downloadingId; }
    double progress() const { return m_progress; }
    QString playingId() const { return m_playingId; }
    QVariantMap texts() const;

    // What a preview of the tile would play ("assets/...", a file path or an http(s) address); "" when nothing
    // may be played for it.
    QString previewSource(const QString &id) const;
    // The text after "دانلود انجام نشد: ": the failure's own text when it is written for the user, else the
    // connection failure's.
    static QString failureText(const std::exception_ptr &failure);

    Q_INVOKABLE void load();
    // By tile id: "built-in" (or "") for the built-in recording, or an item's id in the loaded list.
    Q_INVOKABLE void select(const QString &id);
    // A file picked in the page's file dialog; a running preview is stopped first.
    Q_INVOKABLE void selectOwn(const QUrl &file);
    // Starts the tile's preview, or stops it when it is the one playing.
    Q_INVOKABLE void preview(const QString &id);
    // Ends a running preview (the own-file tile, before its file dialog opens).
    Q_INVOKABLE void stopPreview();

signals:
    void itemsChanged();
    void progressChanged();
    void playingChanged();

private:
    void setPlaying(const QString &id);
    void stopPlayer();

    Dependencies m_dependencies;
    std::unique_ptr<RingPlayer> m_ownPlayer;
    QList<MediaItem> m_items;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_listFailed = false;
    QString m_downloadingId;
    double m_progress = 0;
    QString m_playingId;
    quint64 m_choice = 0; // bumped by every choice made on this page
};

} // namespace vorela
