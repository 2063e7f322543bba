#pragma once

// What the box's source files share and nothing outside them uses: the frame's little-endian fields, the
// checksum and text checks behind the codec, and the file calls that write and read without a buffer between.

#include <QFileDevice>
#include <QString>

#include <atomic>
#include <string>

namespace vorela::boxparts {

constexpr qsizetype kChunk = 64000;
constexpr double kTwo63 = 9223372036854775808.0;
constexpr auto kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The standard CRC-32 of `length` bytes (as boxformat::checksum).
quint32 crc(const char *data, qsizetype length);
// Strict UTF-8, as the store keeps its texts.
bool validUtf8(const unsigned char *s, size_t n);
bool validUtf8(const std::string &s);

inline quint32 readU32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

// Where the value starts in a frame with a text key (its key's byte count is at byte 5).
inline quint16 valueStart(const char *frame)
{
    return quint16(6 + static_cast<unsigned char>(frame[5]));
}

extern std::atomic<qint64> g_spaceLeft; // the tests' stand-in for a full disk; negative: off
extern std::atomic<bool> g_holdCopies;  // the tests' pause of a compaction's copy on a worker

void syncFolder(const QString &folder);
QString damagedSuffix();
// Writes all of `data` at `offset` without a buffer in between: what this answers as written is in the file,
// and nothing of a failed write is left behind to be flushed later. Answers 0 or the errno of the failure.
int writeAt(int fd, const char *data, qsizetype length, qint64 offset);
// Reads up to `length` bytes at `offset`; answers how many (fewer only at the file's end), or -1 with errno set.
qint64 readAt(int fd, char *data, qint64 length, qint64 offset);
QString systemText(int error);

} // namespace vorela::boxparts
