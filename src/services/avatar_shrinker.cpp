#include "services/avatar_shrinker.h"

#include "services/avatar_texts.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTextBoundaryFinder>
#include <QtConcurrent/QtConcurrentRun>

namespace vorela {

namespace {

// Pictures are decoded at most this large on their shorter side; anything the steps below need is smaller, and a
// camera's 50-megapixel file then costs a fraction of its full size to decode.
constexpr int kDecodeShortSide = 1024;
// Larger pictures are not decoded at all: most formats cannot be read scaled, and the full picture would take
// gigabytes (a 30000 x 30000 PNG can be 100 kB on disk).
constexpr qint64 kMaxPixels = 50'000'000;

QImage decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels)
        return {};
    if (size.isValid() && std::min(size.width(), size.height()) > kDecodeShortSide) {
        // Proportional, so it holds whatever the orientation turns afterwards.
        reader.setScaledSize(size.scaled(kDecodeShortSide, kDecodeShortSide, Qt::KeepAspectRatioByExpanding));
    }
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    return image.convertToFormat(QImage::Format_RGB32);
}

// The centred square of side `side`, the shorter side scaled to it.
QImage square(const QImage &image, int side, Qt::TransformationMode mode)
{
    const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, mode);
    return scaled.copy((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side);
}

QByteArray jpeg(const QImage &image, int quality)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return out;
}

} // namespace

std::optional<QByteArray> shrinkAvatarSync(const QByteArray &bytes, qsizetype maxBytes)
{
    try {
        const QImage image = decode(bytes);
        if (image.isNull())
            return std::nullopt;
        for (int side : {512, 384, 288, 192}) {
            const QImage cut = square(image, side, Qt::SmoothTransformation);
            for (int quality : {85, 75, 65, 55}) {
                QByteArray encoded = jpeg(cut, quality);
                if (!encoded.isEmpty() && encoded.size() <= maxBytes)
                    return encoded;
            }
        }
        QByteArray last = jpeg(square(image, 128, Qt::FastTransformation), 50);
        if (last.isEmpty())
            return std::nullopt;
        return last;
    } catch (...) {
        return std::nullopt; // out of memory for a picture too large to decode
    }
}

QFuture<std::optional<QByteArray>> shrinkAvatar(QByteArray bytes)
{
    return QtConcurrent::run([bytes = std::move(bytes)] { return shrinkAvatarSync(bytes); });
}

QFuture<std::optional<QByteArray>> shrinkAvatarFile(QString path)
{
    return QtConcurrent::run([path = std::move(path)]() -> std::optional<QByteArray> {
        // Only a regular file is opened (a fifo would wait for a writer, a device file never ends), and no more
        // of it is read than a picture worth decoding can take.
        const QFileInfo info(path);
        if (!info.isFile() || info.size() > kMaxAvatarFileBytes)
            return std::nullopt;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray bytes = file.read(kMaxAvatarFileBytes + 1);
        if (bytes.isEmpty() || bytes.size() > kMaxAvatarFileBytes)
            return std::nullopt;
        return shrinkAvatarSync(bytes);
    });
}

QString avatarInitial(const QString &name)
{
    // The first character that draws something: a name from outside may begin with direction marks, joiners or
    // other format characters, which would leave the circle empty.
    const auto visible = [](QStringView grapheme) {
        for (const char32_t c : grapheme.toUcs4()) {
            const QChar::Category category = QChar::category(c);
            if (category != QChar::Other_Format && category != QChar::Other_Control && !QChar::isSpace(c))
                return true;
        }
        return false;
    };
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end > start; end = graphemes.toNextBoundary()) {
        const QStringView grapheme = QStringView(name).mid(start, end - start);
        if (visible(grapheme))
            return grapheme.toString();
        start = end;
    }
    return QString::fromUtf8(avatartexts::noName);
}

} // namespace vorela
