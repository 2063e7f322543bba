#pragma once

// The songs of one list of the music screens (a library tab, search results, a group, the queue) for a lazy
// ListView: each row carries only the song's own fields; whether it is the current, playing or liked song is
// read by the row from the controllers, so a like or a new position touches the rows that show it alone.

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vorela {

class SongListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // Song maps (Song::toVariant); a new list resets the model unless it holds the same ids in the same order.
    Q_PROPERTY(QVariantList songs READ songs WRITE setSongs NOTIFY songsChanged)
    Q_PROPERTY(int count READ count NOTIFY songsChanged)

public:
    enum Role { SongRole = Qt::UserRole + 1, SongIdRole, TitleRole, ArtistRole, DurationRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantList songs() const { return m_songs; }
    void setSongs(const QVariantList &songs);
    int count() const { return int(m_songs.size()); }
    // The song at a row, an empty map outside the list.
    Q_INVOKABLE QVariantMap at(int row) const;
    // Moves a row the way the play queue does: `to` counts after the song is taken out.
    Q_INVOKABLE void moveRow(int from, int to);

signals:
    void songsChanged();

private:
    QVariantList m_songs;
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
