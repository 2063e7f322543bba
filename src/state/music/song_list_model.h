#pragma once

// The songs of one list of the music screens (a library tab, search results, a group, the queue) for a lazy
// ListView, read straight from the library or the player: no list of song maps is made for a view, a row's
// song map only when a row is shown. Each row carries the song's fields, whether it is liked and its play
// count; a change updates the rows that differ, so a like touches one row. Whether a row is the current or the
// playing song the row reads from the player, and a position update touches no row.

#include "services/music/song.h"
#include "state/music/music_library_controller.h"
#include "state/player/player_controller.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vorela {

class SongListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // A list handed over as song maps (Song::toVariant); the model's own songs when it follows a view.
    Q_PROPERTY(QVariantList songs READ songs WRITE setSongs NOTIFY songsChanged)
    // What the model follows: "" the songs handed over; of the library "sorted" (the songs tab), "liked",
    // "mostPlayed", "recent", "search" (the text in `key`), "album", "artist", "folder" (the group named
    // `key`) and "playlist" (the playlist whose id is `key`); of the player "queue".
    Q_PROPERTY(QString view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY viewChanged)
    Q_PROPERTY(vorela::MusicLibraryController *library READ library WRITE setLibrary NOTIFY viewChanged)
    Q_PROPERTY(vorela::PlayerController *player READ player WRITE setPlayer NOTIFY viewChanged)
    // An inactive model holds no songs and follows nothing (a library tab not shown, a closed sheet).
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY viewChanged)
    // A held model keeps its rows as they are (a drag in progress) and catches up once let go.
    Q_PROPERTY(bool held READ held WRITE setHeld NOTIFY viewChanged)
    // Other songs replace the rows shown one for one, the surplus rows leaving or the missing ones coming at
    // the end, instead of a reset: the rows in view are filled again rather than made again (search results,
    // which change with every letter).
    Q_PROPERTY(bool replaceInPlace READ replaceInPlace WRITE setReplaceInPlace NOTIFY viewChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The sum of the songs' lengths.
    Q_PROPERTY(double totalMs READ totalMs NOTIFY totalMsChanged)

public:
    enum Role { SongRole = Qt::UserRole + 1, SongIdRole, TitleRole, ArtistRole, DurationRole, LikedRole, PlaysRole, UriRole };

    explicit SongListModel(QObject *parent = nullptr);
    ~SongListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantList songs() const;
    void setSongs(const QVariantList &songs);
    const QList<Song> &rows() const { return m_songs; }
    int count() const { return int(m_songs.size()); }
    double totalMs() const { return double(m_totalMs); }

    QString view() const { return m_view; }
    void setView(const QString &view);
    QString key() const { return m_key; }
    void setKey(const QString &key);
    MusicLibraryController *library() const { return m_library; }
    void setLibrary(MusicLibraryController *library);
    PlayerController *player() const { return m_player; }
    void setPlayer(PlayerController *player);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool held() const { return m_held; }
    void setHeld(bool held);
    bool replaceInPlace() const { return m_replaceInPlace; }
    void setReplaceInPlace(bool replace);

    // The song at a row, an empty map outside the list.
    Q_INVOKABLE QVariantMap at(int row) const;
    // Moves a row the way the play queue does: `to` counts after the song is taken out.
    Q_INVOKABLE void moveRow(int from, int to);

signals:
    void songsChanged();
    void viewChanged();
    void countChanged();
    void totalMsChanged();

private:
    // Reads the view again and shows what changed.
    void refresh();
    // Shows `next`: the rows that differ are updated in place when the songs are the same ones in the same
    // order, a single song gone leaves alone, anything else resets (or replaces the rows, see replaceInPlace).
    void apply(QList<Song> next, std::vector<bool> liked, std::vector<int> plays);
    void follow();

    QList<Song> m_songs;
    // Lists replaced in place, freed once the event that replaced them has ended.
    QList<QList<Song>> m_retired;
    std::vector<bool> m_liked;
    std::vector<int> m_plays;
    qint64 m_totalMs = 0;
    QString m_view;
    QString m_key;
    QPointer<MusicLibraryController> m_library;
    QPointer<PlayerController> m_player;
    QMetaObject::Connection m_libraryConnection;
    QMetaObject::Connection m_playerConnection;
    bool m_active = true;
    bool m_held = false;
    bool m_stale = false;
    bool m_replaceInPlace = false;
};

// Music figures as the screens write them, Persian digits throughout.
class MusicFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "۳:۰۵" below an hour, "۱:۰۲:۰۵" from an hour on; a negative length counts as 0.
    Q_INVOKABLE static QString formatDuration(double ms);
    // "۱۲ آهنگ".
    Q_INVOKABLE static QString songCount(int n);
    // The sum of the songs' lengths in whole minutes ("۴۵ دقیقه"), or hours and minutes ("۱ ساعت و ۵ دقیقه").
    Q_INVOKABLE static QString totalLength(const QVariantList &songs);
    // The same of a sum already made (SongListModel::totalMs).
    Q_INVOKABLE static QString totalLengthOf(double ms);
    // "عادی" at 1.0, else the rate with a Persian decimal sign and "×" ("۱٫۵×").
    Q_INVOKABLE static QString speedLabel(double speed);
    Q_INVOKABLE static QString persianDigits(const QString &text);
    Q_INVOKABLE static QString folderDialogTitle();
    Q_INVOKABLE static QString screenTitle();
};

QString formatDuration(qint64 ms);
QString songCountText(int n);
QString totalLengthText(qint64 totalMs);
QString speedLabel(double speed);

} // namespace vorela
