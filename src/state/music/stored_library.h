#pragma once

// The songs of the last finished scan, kept in one file beside the store with the folder and the account they
// belong to, so that a music screen opened after a restart shows the library at once while the folder is
// scanned again behind it. The file is only ever a head start: one that is missing, damaged, of another
// format, of another account or of another folder is left unread and the library is scanned afresh.
//
// Form: the 8 bytes "VRLMUSIC", a u32 format number, a u32 CRC-32 of everything after it, then the account, the
// folder, a u32 count and the songs. A text is a u32 byte count and its UTF-8; an optional text a u8 (0 absent,
// 1 present) before it. Integers are little-endian. The file is written whole through a rename (never seen
// half-written) and readable by its owner only.

#include "services/music/song.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vorela::storedlibrary {

inline constexpr qsizetype maxSongs = 200'000;
inline constexpr qint64 maxFileBytes = 96 * 1024 * 1024;
inline constexpr quint32 maxTextBytes = 4096;

struct Snapshot
{
    QString account; // the store's account, empty when none is known
    QString folder;  // the scanned folder
    QList<Song> songs; // in library order
};

// "<store folder>/vorela-music-library.bin".
QString pathIn(const QString &storeFolder);

QByteArray encode(const Snapshot &snapshot);
// Nothing for bytes that are not a whole, unchanged file of this form, hold more songs or longer texts than the
// bounds, or hold a song whose address is not a file inside the folder named.
std::optional<Snapshot> decode(const QByteArray &bytes);

// Both callable from any thread. A write started before the last forget() is dropped, and so is one older
// than a write that has already reached the file.
std::optional<Snapshot> read(const QString &path);
// A number for write(): later calls answer larger ones.
quint64 nextTicket();
bool write(const QString &path, const Snapshot &snapshot, quint64 ticket);
// Deletes the file (the account that scanned it is gone).
void forget(const QString &path);

} // namespace vorela::storedlibrary
