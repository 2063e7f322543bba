#pragma once

// The music source: one folder the user picks (kept under `windows_music_folder` in `meta`), scanned afresh
// on every load for audio files. Nothing is read from the files during the scan; the lengths come from a
// cache of lengths learned earlier (from the files' headers or from the player), keyed by the song's id and
// valid while the file's modification time is the one it was learned with.

#include "services/music/song.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>

#include <functional>
#include <optional>

namespace vorela {

class LocalStore;

enum class MusicAccess { granted, denied, blocked, unsupported };

struct KnownLength
{
    qint64 ms = 0;
    qint64 dateAdded = 0; // the file's time when the length was learned
    friend bool operator==(const KnownLength &, const KnownLength &) = default;
};
using LengthCache = QHash<qint64, KnownLength>;

struct ScanOptions
{
    // Stands in for a folder the listing cannot read (tests run as root, who reads everything).
    std::function<bool(const QString &folder)> listingFails;
};

class FolderMusicSource
{
public:
    static constexpr const char *folderKey = "windows_music_folder";

    // Shows the folder dialog without blocking and answers the chosen path, or nothing when cancelled.
    using FolderPicker = std::function<void(std::function<void(const std::optional<QString> &path)> answer)>;

    FolderMusicSource(LocalStore &store, FolderPicker picker);

    std::optional<QString> folder() const;
    // granted when a folder is stored (whether or not it still exists), else denied.
    MusicAccess access() const;
    // Opens the picker; a chosen folder is stored before the answer. A call while the dialog is open does not
    // open a second one: it answers with the first.
    void requestAccess(std::function<void(MusicAccess)> answer);
    bool picking() const { return m_picking; }

    // The folder's songs on a worker, in library order; `known` fills their lengths.
    QFuture<QList<Song>> songs(const LengthCache &known) const;
    void setScanOptions(ScanOptions options) { m_options = std::move(options); }

    // No covers on this source: the screens show the placeholder.
    bool offersCovers() const { return false; }

    // The scan itself, callable from any thread. A missing folder gives an empty list; links are never
    // followed (a linked file is skipped too); unreadable folders and files that vanish while listed are
    // skipped with one line each.
    static QList<Song> scan(const QString &folder, const LengthCache &known, const ScanOptions &options = {});
    static Song songFromPath(const QString &path, const QDateTime &modified);
    static Song songFromPath(const QString &path, qint64 modifiedMsSinceEpoch);
    static bool isAudioName(const QString &fileName);
    // Sorts by lower-cased title, by UTF-16 code units.
    static void sortByTitle(QList<Song> &songs);

    // The lengths of these songs' files read from their headers (0 when none can be read), keyed by id, with
    // the time they were read for; callable from any thread.
    static LengthCache readLengths(const QList<Song> &songs);
    static qint64 headerLengthMs(const QString &path);

private:
    LocalStore &m_store;
    FolderPicker m_picker;
    ScanOptions m_options;
    bool m_picking = false;
    QList<std::function<void(MusicAccess)>> m_waiting;
};

} // namespace vorela
