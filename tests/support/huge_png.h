#pragma once

#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

namespace vorela::testing {

// A black PNG of width x height pixels, one bit a pixel, made without ever holding its pixels: 30000 x 30000 is
// about 110 kB on disk and 112 MB of rows. `cutAt` > 0 keeps only that many bytes of the file.
inline QByteArray hugePng(quint32 width, quint32 height, qsizetype cutAt = 0)
{
    auto be32 = [](quint32 v) {
        QByteArray b(4, 0);
        qToBigEndian(v, b.data());
        return b;
    };
    auto chunk = [&](const char *type, const QByteArray &data) {
        const QByteArray body = QByteArray(type, 4) + data;
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));
        return be32(quint32(data.size())) + body + be32(crc);
    };
    const QByteArray header = be32(width) + be32(height) + QByteArray("\x01\x00\x00\x00\x00", 5); // grey, 1 bit

    const QByteArray row(1 + qsizetype((width + 7) / 8), '\0'); // filter 0, then black pixels
    QByteArray packed;
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    char out[65536];
    for (quint32 y = 0; y < height; ++y) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        z.avail_in = uInt(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef *>(out);
            z.avail_out = sizeof out;
            deflate(&z, flush);
            packed.append(out, qsizetype(sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);

    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed)
                     + chunk("IEND", QByteArray());
    if (cutAt > 0)
        png.truncate(cutAt);
    return png;
}

} // namespace vorela::testing
