#pragma once

// Turns a picked picture into the small square JPEG that is uploaded as the profile picture: upright (EXIF
// orientation applied), centred square, the largest of 512, 384, 288 and 192 pixels whose encoding at the best of
// the qualities 85, 75, 65 and 55 fits the limit; failing all, 128 pixels at quality 50 whatever its length.

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <optional>

namespace vorela {

inline constexpr qsizetype kAvatarMaxBytes = 97280; // 95 KiB
// The largest picked file read for a profile picture (a camera's photo is well under it).
inline constexpr qsizetype kMaxAvatarFileBytes = 64 * 1024 * 1024;

// None when the bytes do not decode as a picture. Never throws.
std::optional<QByteArray> shrinkAvatarSync(const QByteArray &bytes, qsizetype maxBytes = kAvatarMaxBytes);

// The same on a worker thread; the calling thread never decodes or encodes.
QFuture<std::optional<QByteArray>> shrinkAvatar(QByteArray bytes);

// Reads the file at `path` and shrinks it, both on a worker thread; none when the file cannot be read, is not a
// regular file (a fifo, a device, a folder), is larger than kMaxAvatarFileBytes or does not decode.
QFuture<std::optional<QByteArray>> shrinkAvatarFile(QString path);

// What the round picture shows without a picture: the name's first user-perceived character that draws something
// (spaces, direction marks and other format characters skipped), or "🌿" when there is none.
QString avatarInitial(const QString &name);

} // namespace vorela
