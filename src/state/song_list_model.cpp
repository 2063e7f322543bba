/*
 * Keeps a list of song maps as model rows, and writes lengths, counts and speeds as texts with
 * Persian digits. setSongs() compares the new list with the held one by id and takes the smallest
 * change that fits: fields updated in place, one row removed, or a full reset. The MusicFormat
 * methods are the QML side of the free functions, which bring out-of-range input into range before
 * they format it.
 */
#include "state/song_list_model.h"

#include "core/utils/dates.h"
#include "state/music_texts.h"

#include <cmath>

namespace vorela {

int SongListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_songs.size());
}

QVariant SongListModel::data(const QModelIndex &index, int role) const
{
    // Turns away indexes of another model, rows past the end and child indexes, so the at() below
    // stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QVariantMap song = m_songs.at(index.row()).toMap();
    switch (role) {
    case SongRole:
        return song;
    case SongIdRole:
        return song.value(QStringLiteral("id"));
    // Views that ask only for the standard display text get the title.
    case Qt::DisplayRole:
    case TitleRole:
        return song.value(QStringLiteral("title"));
    case ArtistRole:
        return song.value(QStringLiteral("artistName"));
    case DurationRole:
        return song.value(QStringLiteral("durationMs"));
    default:
        return {};
    }
}

QHash<int, QByteArray> SongListModel::roleNames() const
{
    return {{SongRole, "song"}, {SongIdRole, "songId"}, {TitleRole, "title"}, {ArtistRole, "artist"},
            {DurationRole, "durationMs"}};
}

void SongListModel::setSongs(const QVariantList &songs)
{
    // Ids are compared position by position, so the same songs in another order do not count as
    // the same list. Two empty lists do, and end here without a signal.
    if (songs.size() == m_songs.size()) {
        // The same songs again (a rebuild after a like, a play count): update the rows whose fields moved.
        bool sameIds = true;
        for (qsizetype i = 0; i < songs.size() && sameIds; ++i)
            sameIds = songs.at(i).toMap().value(QStringLiteral("id")) == m_songs.at(i).toMap().value(QStringLiteral("id"));
        if (sameIds) {
            for (qsizetype i = 0; i < songs.size(); ++i) {
                if (songs.at(i) != m_songs.at(i)) {
                    m_songs[i] = songs.at(i);
                    emit dataChanged(index(int(i)), index(int(i)));
                }
            }
            return;
        }
    }
    if (songs.size() + 1 == m_songs.size()) {
        // One song gone (a swipe in the queue, a song taken out of a playlist): that row alone leaves, so the
        // list keeps its other rows and its scroll position.
        const auto idAt = [](const QVariantList &list, qsizetype i) { return list.at(i).toMap().value(QStringLiteral("id")); };
        // The first position where the ids differ is the row that left; if every new id matches,
        // it is the last row. From [a, b, c] to [a, c] the walk stops at 1, and the new c at 1 is
        // then compared with the old c at 2. With a repeated id, [a, a, b] to [a, b], the second a
        // is the one removed.
        qsizetype gone = 0;
        while (gone < songs.size() && idAt(songs, gone) == idAt(m_songs, gone))
            ++gone;
        bool rest = true;
        for (qsizetype i = gone; i < songs.size() && rest; ++i)
            rest = idAt(songs, i) == idAt(m_songs, i + 1);
        if (rest) {
            // The list may change only between the begin and end calls, because views keep their
            // own row count in step through them.
            beginRemoveRows({}, int(gone), int(gone));
            m_songs.removeAt(gone);
            endRemoveRows();
            // Both lists now have the same length and ids, so songs whose other fields changed at
            // the same time can be found index by index.
            for (qsizetype i = 0; i < songs.size(); ++i) {
                if (songs.at(i) != m_songs.at(i)) {
                    m_songs[i] = songs.at(i);
                    emit dataChanged(index(int(i)), index(int(i)));
                }
            }
            emit songsChanged();
            return;
        }
    }
    beginResetModel();
    m_songs = songs;
    endResetModel();
    emit songsChanged();
}

QVariantMap SongListModel::at(int row) const
{
    return row >= 0 && row < m_songs.size() ? m_songs.at(row).toMap() : QVariantMap();
}

void SongListModel::moveRow(int from, int to)
{
    const int n = int(m_songs.size());
    // Equal rows must stop here too: beginMoveRows() refuses a move that leads nowhere, and
    // endMoveRows() must not follow a refused begin.
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // beginMoveRows counts its destination before the row is taken out: one further for a downward move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    // QList::move() takes the final position, so `to` is passed as it is: for a move from 1 to 3,
    // beginMoveRows() gets 4 and this call 3.
    m_songs.move(from, to);
    endMoveRows();
    emit songsChanged();
}

QString formatDuration(qint64 ms)
{
    // Part seconds are dropped: 3,725,999 ms is 3725 s, which splits into 1 hour, 2 minutes and 5
    // seconds.
    const qint64 total = std::max<qint64>(0, ms) / 1000;
    const qint64 h = total / 3600;
    const qint64 m = (total % 3600) / 60;
    const qint64 s = total % 60;
    const QString sec = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
    // Minutes are padded to two digits only behind an hour: 185,000 ms reads 3:05, while 3,725,000
    // ms reads 1:02:05.
    const QString text = h > 0 ? QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(sec)
                               : QStringLiteral("%1:%2").arg(m).arg(sec);
    return toPersianDigits(text);
}

QString songCountText(int n)
{
    return toPersianDigits(QString::number(std::max(0, n))) + QString::fromUtf8(musicscreentexts::songCountSuffix);
}

QString totalLengthText(qint64 totalMs)
{
    // Rounded down to whole minutes: 3,900,000 ms is 65 minutes, so 1 hour and 5 minutes, and
    // anything under 60,000 ms is 0.
    const qint64 minutesAll = std::max<qint64>(0, totalMs) / 60'000;
    const qint64 h = minutesAll / 60;
    const qint64 m = minutesAll % 60;
    const QString minutesText = toPersianDigits(QString::number(m)) + QString::fromUtf8(musicscreentexts::minutes);
    // A total of zero also leaves here, so an empty list reads as zero minutes and not as an empty
    // text.
    if (h == 0)
        return minutesText;
    const QString hoursText = toPersianDigits(QString::number(h)) + QString::fromUtf8(musicscreentexts::hours);
    return m == 0 ? hoursText : hoursText + QString::fromUtf8(musicscreentexts::joinAnd) + minutesText;
}

QString speedLabel(double speed)
{
    // The tolerance lets a rate that reached 1.0 through rounding still count as normal; NaN and
    // infinity do too, as they have no digits to show.
    if (!std::isfinite(speed) || std::abs(speed - 1.0) < 1e-9)
        return QString::fromUtf8(musicscreentexts::normalSpeed);
    // The 'g' format leaves out trailing zeros, so 1.5 stays 1.5; the point is then swapped for
    // the Arabic decimal separator.
    QString text = QString::number(speed, 'g', 6);
    text.replace(QLatin1Char('.'), QChar(0x066B));
    return toPersianDigits(text) + QString::fromUtf8(musicscreentexts::speedSuffix);
}

QString MusicFormat::formatDuration(double ms)
{
    // Converting NaN or infinity to an integer is undefined in C++, so both become 0 first.
    return vorela::formatDuration(std::isfinite(ms) ? qint64(ms) : 0);
}

QString MusicFormat::songCount(int n)
{
    return songCountText(n);
}

QString MusicFormat::totalLength(const QVariantList &songs)
{
    qint64 total = 0;
    // Each length is limited to zero or more before it is added, so a negative one cannot shorten
    // the sum, and a missing one adds 0. Rounding happens once, on the total: two songs of 90,000
    // ms make 3 minutes, not 2.
    for (const QVariant &song : songs)
        total += std::max<qint64>(0, song.toMap().value(QStringLiteral("durationMs")).toLongLong());
    return totalLengthText(total);
}

QString MusicFormat::speedLabel(double speed)
{
    return vorela::speedLabel(speed);
}

QString MusicFormat::persianDigits(const QString &text)
{
    return toPersianDigits(text);
}

QString MusicFormat::folderDialogTitle()
{
    return QString::fromUtf8(musicscreentexts::folderDialogTitle);
}

QString MusicFormat::screenTitle()
{
    return QString::fromUtf8(musicscreentexts::screenTitle);
}

} // namespace vorela
