/*
 * Holds a list's songs, liked flags and play counts in three arrays of equal length and turns a
 * new list into model signals that disturb the shown rows as little as it can. Setting the view,
 * key, library, player or active flag ends in refresh(), which picks the source's list and hands
 * it to apply(); follow() also renews the stateChanged connections that call refresh(). setSongs()
 * goes straight to apply() and works only while no view is set. The functions at the end write
 * lengths, counts and speeds as text, and MusicFormat offers them to QML.
 */
#include "state/music/song_list_model.h"

#include "core/utils/dates.h"
#include "state/music/music_library_controller.h"
#include "state/music/music_texts.h"
#include "state/player/player_controller.h"

#include <QJSValue>
#include <QSet>

#include <cmath>

namespace vorela {

namespace {

// Looks past the id because the same song can come back with another title or artwork. A field
// left out here would leave a row stale when that field alone changes.
bool sameFields(const Song &a, const Song &b)
{
    return a.id == b.id && a.title == b.title && a.uri == b.uri && a.artist == b.artist && a.album == b.album
           && a.albumId == b.albumId && a.durationMs == b.durationMs && a.dateAdded == b.dateAdded
           && a.folder == b.folder && a.artUri == b.artUri && a.artIsThumbnail == b.artIsThumbnail;
}

// A song map handed over by QML; a map without an address still makes a row (its id and what it shows).
std::optional<Song> songFromMap(const QVariant &value)
{
    if (auto song = Song::fromVariant(value))
        return song;
    // An object from a script can arrive wrapped in a QJSValue; it is unwrapped first so that its
    // fields can be read as a map.
    const QVariantMap map = value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant().toMap()
                                                                                : value.toMap();
    bool ok = false;
    Song song;
    // The id is the one field a row can't do without: likes, play counts and the comparisons in
    // apply() go by it. A missing or non-numeric id clears ok and the map is skipped.
    song.id = map.value(QStringLiteral("id")).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    song.title = map.value(QStringLiteral("title")).toString();
    // "artistName" counts only when the key "artist" is absent; an "artist" that is there but null
    // leaves the song without one.
    const QVariant artist = map.value(QStringLiteral("artist"), map.value(QStringLiteral("artistName")));
    if (artist.isValid() && !artist.isNull())
        song.artist = artist.toString();
    song.durationMs = map.value(QStringLiteral("durationMs")).toLongLong();
    return song;
}

} // namespace

SongListModel::SongListModel(QObject *parent) : QAbstractListModel(parent) {}

SongListModel::~SongListModel() = default;

int SongListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_songs.size());
}

QVariant SongListModel::data(const QModelIndex &index, int role) const
{
    // The array reads below don't check their bounds themselves, so an index that is out of range
    // or belongs to another model has to stop here.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Song &song = m_songs.at(index.row());
    switch (role) {
    case SongRole:
        return song.toVariant();
    case SongIdRole:
        return song.id;
    case Qt::DisplayRole:
    case TitleRole:
        return song.title;
    case ArtistRole:
        return song.artistName();
    case DurationRole:
        return song.durationMs;
    case LikedRole:
        // The cast makes sure the variant holds a plain bool, whatever type vector<bool> hands out
        // for an element.
        return bool(m_liked[size_t(index.row())]);
    case PlaysRole:
        return m_plays[size_t(index.row())];
    case UriRole:
        return song.uri;
    default:
        return {};
    }
}

QHash<int, QByteArray> SongListModel::roleNames() const
{
    // These names replace the base class's, so QML reaches the title as "title"; Qt::DisplayRole
    // answers in data() without a name here.
    return {{SongRole, "song"},          {SongIdRole, "songId"}, {TitleRole, "title"}, {ArtistRole, "artist"},
            {DurationRole, "durationMs"}, {LikedRole, "liked"},   {PlaysRole, "plays"},
            {UriRole, "uri"}};
}

QVariantList SongListModel::songs() const
{
    return songsToVariant(m_songs);
}

void SongListModel::setSongs(const QVariantList &songs)
{
    // While a view is set, its source decides the rows and a list handed over is ignored.
    if (!m_view.isEmpty())
        return;
    QList<Song> next;
    next.reserve(songs.size());
    for (const QVariant &item : songs) {
        if (auto song = songFromMap(item))
            next.append(std::move(*song));
    }
    std::vector<bool> liked(size_t(next.size()), false);
    std::vector<int> plays(size_t(next.size()), 0);
    // Likes and counts are taken as they stand now. Without a view nothing is connected and
    // refresh() returns at once, so they stay until the next list is handed over.
    if (m_library) {
        const MusicLibraryState &state = m_library->state();
        for (qsizetype i = 0; i < next.size(); ++i) {
            liked[size_t(i)] = state.isLiked(next[i].id);
            plays[size_t(i)] = state.plays.value(next[i].id);
        }
    }
    apply(std::move(next), std::move(liked), std::move(plays));
}

void SongListModel::setView(const QString &view)
{
    if (m_view == view)
        return;
    m_view = view;
    // Changing to the empty view drops the connections but leaves the rows standing until
    // setSongs() replaces them.
    follow();
    emit viewChanged();
}

void SongListModel::setKey(const QString &key)
{
    if (m_key == key)
        return;
    m_key = key;
    // The connections don't depend on the key, so reading the view again is enough.
    refresh();
    emit viewChanged();
}

void SongListModel::setLibrary(MusicLibraryController *library)
{
    if (m_library == library)
        return;
    m_library = library;
    follow();
    emit viewChanged();
}

void SongListModel::setPlayer(PlayerController *player)
{
    if (m_player == player)
        return;
    m_player = player;
    follow();
    emit viewChanged();
}

void SongListModel::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    // The connections stay in place. With a view set and no hold, refresh() applies an empty list
    // while the model is inactive, and the full one when it is active again.
    refresh();
    emit viewChanged();
}

void SongListModel::setHeld(bool held)
{
    if (m_held == held)
        return;
    m_held = held;
    // m_stale is set only when a refresh was asked for during the hold, so letting go of an
    // unchanged list costs nothing.
    if (!held && m_stale)
        refresh();
    emit viewChanged();
}

void SongListModel::setReplaceInPlace(bool replace)
{
    if (m_replaceInPlace == replace)
        return;
    // The flag is read the next time apply() runs; the rows shown need no update now.
    m_replaceInPlace = replace;
    emit viewChanged();
}

void SongListModel::follow()
{
    // The old connections go first; otherwise one state change would refresh the model twice, or a
    // library no longer set would still drive it.
    QObject::disconnect(m_libraryConnection);
    QObject::disconnect(m_playerConnection);
    // Every view shows the library's likes and counts; the queue follows the player as well.
    if (m_library && !m_view.isEmpty())
        m_libraryConnection = connect(m_library, &MusicLibraryController::stateChanged, this, &SongListModel::refresh);
    if (m_player && m_view == QLatin1String("queue"))
        m_playerConnection = connect(m_player, &PlayerController::stateChanged, this, &SongListModel::refresh);
    refresh();
}

void SongListModel::refresh()
{
    if (m_view.isEmpty())
        return;
    // Any number of changes during a hold leave just this mark, and setHeld(false) answers them
    // with one refresh.
    if (m_held) {
        m_stale = true;
        return;
    }
    m_stale = false;
    QList<Song> next;
    const MusicLibraryController *library = m_library;
    // When the model is inactive, or its library or player is null, next stays empty and the rows
    // shown leave.
    if (m_active) {
        if (m_view == QLatin1String("queue")) {
            if (m_player)
                next = m_player->state().queue.songs;
        } else if (library) {
            // A view name that matches none of the tests below goes to songsOfGroup() together
            // with the key.
            const MusicLibraryState &state = library->state();
            if (m_view == QLatin1String("sorted"))
                next = library->sortedSongList();
            else if (m_view == QLatin1String("liked"))
                next = state.likedSongs();
            else if (m_view == QLatin1String("mostPlayed"))
                next = state.mostPlayed();
            else if (m_view == QLatin1String("recent"))
                next = library->songsWithIds(state.recent);
            else if (m_view == QLatin1String("search"))
                next = library->searchSongs(m_key);
            else
                next = library->songsOfGroup(m_view, m_key);
        }
    }
    std::vector<bool> liked(size_t(next.size()), false);
    std::vector<int> plays(size_t(next.size()), 0);
    if (library && !next.isEmpty()) {
        const MusicLibraryState &state = library->state();
        // The set is built once so that a row costs one lookup: 200 likes and 5,000 rows take
        // about 5,200 steps, where searching the list for each row could take a million.
        if (!state.liked.isEmpty()) {
            const QSet<qint64> likedIds(state.liked.cbegin(), state.liked.cend());
            for (qsizetype i = 0; i < next.size(); ++i)
                liked[size_t(i)] = likedIds.contains(next[i].id);
        }
        if (!state.plays.isEmpty()) {
            for (qsizetype i = 0; i < next.size(); ++i)
                plays[size_t(i)] = state.plays.value(next[i].id);
        }
    }
    apply(std::move(next), std::move(liked), std::move(plays));
}

void SongListModel::apply(QList<Song> next, std::vector<bool> liked, std::vector<int> plays)
{
    // Both figures are taken before any branch touches the rows, so that changed() can compare the
    // outcome with what was shown when the call began.
    const qint64 totalBefore = m_totalMs;
    const int countBefore = count();
    // Runs after the members are replaced and the row signals are closed, so a listener finds the
    // new rows. A negative length counts as 0 in the total.
    const auto changed = [this, totalBefore, countBefore](bool listChanged) {
        qint64 total = 0;
        for (const Song &song : std::as_const(m_songs))
            total += std::max<qint64>(0, song.durationMs);
        m_totalMs = total;
        if (count() != countBefore)
            emit countChanged();
        if (m_totalMs != totalBefore)
            emit totalMsChanged();
        if (listChanged)
            emit songsChanged();
    };

    // The rows before `end` that differ from `next`, as runs of rows.
    const auto differingRuns = [this, &next, &liked, &plays](qsizetype end, bool shared) {
        std::vector<std::pair<int, int>> runs;
        for (qsizetype i = 0; i < end; ++i) {
            // Likes and counts live outside Song, so they are compared even for a shared list,
            // where the song fields can't differ and are skipped.
            const bool differs = m_liked[size_t(i)] != liked[size_t(i)] || m_plays[size_t(i)] != plays[size_t(i)]
                                 || (!shared && !sameFields(m_songs[i], next[i]));
            if (!differs)
                continue;
            // A row next to the last run extends it: if rows 2, 3, 4 and 7 differ, the runs are
            // (2, 4) and (7, 7), which makes two signals instead of four.
            if (!runs.empty() && runs.back().second == int(i) - 1)
                runs.back().second = int(i);
            else
                runs.emplace_back(int(i), int(i));
        }
        return runs;
    };

    if (next.size() == m_songs.size()) {
        // A list still shared with the one shown holds the same songs (a like or a play count changed).
        const bool shared = next.isSharedWith(m_songs);
        bool sameIds = true;
        for (qsizetype i = 0; i < next.size() && sameIds && !shared; ++i)
            sameIds = next[i].id == m_songs[i].id;
        // The runs are worked out before the moves below, since they compare the old members with
        // next, which the moves empty.
        if (sameIds) {
            // The same songs again: only the rows that differ change, one signal for each run of them.
            const auto runs = differingRuns(next.size(), shared);
            // Kept even when nothing differs, so that the next change finds the list shared.
            m_songs = std::move(next);
            m_liked = std::move(liked);
            m_plays = std::move(plays);
            // Sent once all three members are new, because a view may call data() from within the
            // signal.
            for (const auto &[first, last] : runs)
                emit dataChanged(index(first), index(last));
            changed(false);
            return;
        }
    }
    if (next.size() + 1 == m_songs.size()) {
        // One song gone (a swipe in the queue, a song taken out of a playlist): that row alone leaves, so the
        // list keeps its other rows and its scroll position.
        qsizetype gone = 0;
        // Stops at the first row where the ids part. With 5, 8, 9, 4 shown and 5, 9, 4 coming,
        // gone is 1, and the rest matches when shifted by one. If the last row left, gone equals
        // next.size() and there is no rest to compare.
        while (gone < next.size() && next[gone].id == m_songs[gone].id)
            ++gone;
        bool rest = true;
        for (qsizetype i = gone; i < next.size() && rest; ++i)
            rest = next[i].id == m_songs[i + 1].id;
        if (rest) {
            // Both bounds are inclusive, and the three arrays must lose the row between the begin
            // and end calls, as views rely on the row count changing there.
            beginRemoveRows({}, int(gone), int(gone));
            m_songs.removeAt(gone);
            m_liked.erase(m_liked.begin() + gone);
            m_plays.erase(m_plays.begin() + gone);
            endRemoveRows();
            // The rows left may differ as well: the same songs now, updated in place.
            apply(std::move(next), std::move(liked), std::move(plays));
            // The inner call started with the count already lowered and, with equal ids, ended in
            // the branch for the same songs. So countChanged and songsChanged are left to this
            // call.
            changed(true);
            return;
        }
    }
    if (m_replaceInPlace && !m_songs.isEmpty() && !next.isEmpty()) {
        // The rows in view are filled again rather than compared: a view asks only for the rows it has made, so
        // one signal over the rows both lists share costs the rows shown, where comparing them cost every song
        // (the first letter of a search matches thousands). The list replaced goes after the event (see
        // m_retired), so its songs are not freed while the keystroke waits.
        const qsizetype before = m_songs.size();
        const qsizetype after = next.size();
        const qsizetype common = std::min(before, after);
        // One queued clear serves every list retired before it runs, so only the first of them
        // asks for it. Having this as context drops the call if the model is destroyed first.
        if (m_retired.isEmpty())
            QMetaObject::invokeMethod(this, [this] { m_retired.clear(); }, Qt::QueuedConnection);
        // Called inside the begin and end pair of whichever branch runs, so that the row count
        // changes at the moment Qt expects. It moves from next, hence the sizes read beforehand.
        const auto take = [&] {
            m_retired.append(std::exchange(m_songs, std::move(next)));
            m_liked = std::move(liked);
            m_plays = std::move(plays);
        };
        // From 10 rows to 4, rows 4 to 9 leave and rows 0 to 3 are signalled as changed below.
        // From 4 to 10, rows 4 to 9 are inserted and the same rows 0 to 3 are signalled.
        if (after < before) {
            beginRemoveRows({}, int(after), int(before - 1));
            take();
            endRemoveRows();
        } else if (after > before) {
            beginInsertRows({}, int(before), int(after - 1));
            take();
            endInsertRows();
        } else {
            take();
        }
        emit dataChanged(index(0), index(int(common - 1)));
        changed(true);
        return;
    }
    // Reached when the songs differ by more than one removal and replacing in place is off, or
    // when one of the two lists is empty.
    beginResetModel();
    m_songs = std::move(next);
    m_liked = std::move(liked);
    m_plays = std::move(plays);
    endResetModel();
    changed(true);
}

QVariantMap SongListModel::at(int row) const
{
    return row >= 0 && row < m_songs.size() ? m_songs.at(row).toVariant() : QVariantMap();
}

// Moves only the model's own rows; the source keeps its order, and the next refresh shows that
// order again. Moving row 1 to 3 in A, B, C, D gives A, C, D, B, and Qt is told destination 4.
// Equal positions are turned away because beginMoveRows() refuses them.
void SongListModel::moveRow(int from, int to)
{
    const int n = int(m_songs.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // beginMoveRows counts its destination before the row is taken out: one further for a downward move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_songs.move(from, to);
    // Flag and count travel with their song: each is saved, erased and inserted at `to` in the
    // shortened array, the same meaning `to` has for QList::move().
    const bool liked = m_liked[size_t(from)];
    m_liked.erase(m_liked.begin() + from);
    m_liked.insert(m_liked.begin() + to, liked);
    const int plays = m_plays[size_t(from)];
    m_plays.erase(m_plays.begin() + from);
    m_plays.insert(m_plays.begin() + to, plays);
    endMoveRows();
    emit songsChanged();
}

// Whole seconds, rounded down: 3,725,000 ms is 3,725 s, so 1 h, 2 min and 5 s, written 1:02:05
// before the digits are exchanged. Minutes are padded only behind an hour.
QString formatDuration(qint64 ms)
{
    const qint64 total = std::max<qint64>(0, ms) / 1000;
    const qint64 h = total / 3600;
    const qint64 m = (total % 3600) / 60;
    const qint64 s = total % 60;
    const QString sec = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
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
    // Rounded down to whole minutes: 3,900,000 ms gives 65, shown as 1 hour and 5 minutes;
    // 7,200,000 ms gives 120, shown as 2 hours alone; 59,999 ms shows 0 minutes.
    const qint64 minutesAll = std::max<qint64>(0, totalMs) / 60'000;
    const qint64 h = minutesAll / 60;
    const qint64 m = minutesAll % 60;
    const QString minutesText = toPersianDigits(QString::number(m)) + QString::fromUtf8(musicscreentexts::minutes);
    if (h == 0)
        return minutesText;
    const QString hoursText = toPersianDigits(QString::number(h)) + QString::fromUtf8(musicscreentexts::hours);
    return m == 0 ? hoursText : hoursText + QString::fromUtf8(musicscreentexts::joinAnd) + minutesText;
}

QString speedLabel(double speed)
{
    // The tolerance takes in a rate that reached 1.0 by adding steps and missed it by a rounding
    // error. NaN and infinity read as normal speed too.
    if (!std::isfinite(speed) || std::abs(speed - 1.0) < 1e-9)
        return QString::fromUtf8(musicscreentexts::normalSpeed);
    // The 'g' format drops trailing zeros, so 1.50 becomes 1.5, and QString::number() writes a
    // point in any locale, which the next line can count on.
    QString text = QString::number(speed, 'g', 6);
    text.replace(QLatin1Char('.'), QChar(0x066B));
    return toPersianDigits(text) + QString::fromUtf8(musicscreentexts::speedSuffix);
}

QString MusicFormat::formatDuration(double ms)
{
    // Converting NaN or infinity to an integer is undefined, so it is replaced by 0 first. Without
    // the namespace the name would find this method again and call itself without end.
    return vorela::formatDuration(std::isfinite(ms) ? qint64(ms) : 0);
}

QString MusicFormat::songCount(int n)
{
    return songCountText(n);
}

QString MusicFormat::totalLength(const QVariantList &songs)
{
    qint64 total = 0;
    // Follows the same rule as the model's total: a negative length adds nothing, and neither does
    // a map without "durationMs".
    for (const QVariant &song : songs)
        total += std::max<qint64>(0, song.toMap().value(QStringLiteral("durationMs")).toLongLong());
    return totalLengthText(total);
}

QString MusicFormat::totalLengthOf(double ms)
{
    return totalLengthText(std::isfinite(ms) ? qint64(ms) : 0);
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

#include "moc_song_list_model.cpp"
