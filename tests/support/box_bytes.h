#pragma once

// The raw bytes the box tests write and read: whole files, frames made by hand around any body (a valid length
// and checksum), little-endian counts, and the damaged copies an open keeps aside.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtTest>

#include <zlib.h>

namespace boxbytes {

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A frame with a valid length and checksum around any body (key + value bytes).
inline QByteArray handMadeFrame(const QByteArray &body)
{
    QByteArray frame;
    const quint32 len = quint32(body.size() + 8);
    for (int i = 0; i < 4; ++i)
        frame.append(char((len >> (8 * i)) & 0xFF));
    frame.append(body);
    const quint32 c = quint32(crc32(0, reinterpret_cast<const Bytef *>(frame.constData()), uInt(frame.size())));
    for (int i = 0; i < 4; ++i)
        frame.append(char((c >> (8 * i)) & 0xFF));
    return frame;
}

inline QByteArray u32le(quint32 v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

inline int damagedCopies(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.damaged-*")}, QDir::Files).size();
}

} // namespace boxbytes
