#include "app/drawn_pictures.h"

#include "services/device_media.h"

#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGTexture>

#include <cmath>

namespace vorela {

namespace {

Q_LOGGING_CATEGORY(lcPictures, "vorela.pictures")

QString pathOf(const QUrl &source)
{
    // QFile opens resources by a leading colon, so qrc:/a/b.png becomes :/a/b.png. An address that
    // is neither qrc: nor file: gives an empty string, which the callers read as not local.
    if (source.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + source.path();
    return source.isLocalFile() ? source.toLocalFile() : QString();
}

void fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
}

} // namespace

// m_size is read from m_image, which is declared before it and so already filled, while the
// parameter has been moved from. It stays valid after the pixels are given away.
UploadOnceTextureFactory::UploadOnceTextureFactory(QImage image, QUrl source, QSize box)
    : m_image(std::move(image)), m_size(m_image.size()), m_source(std::move(source)), m_box(box)
{
}

QSGTexture *UploadOnceTextureFactory::createTexture(QQuickWindow *window) const
{
    QImage image;
    {
        QMutexLocker lock(&m_mutex);
        // The exchange leaves a null image behind, and null is the mark that the pixels are gone.
        // The lock covers the decode too, so a concurrent image() waits.
        image = m_image.isNull() ? DrawnPictures::decode(m_source, m_box) : std::exchange(m_image, QImage());
    }
    if (image.isNull())
        return nullptr;
    return window->createTextureFromImage(forRenderer(std::move(image), window->rendererInterface()->graphicsApi()),
                                          QQuickWindow::TextureCanUseAtlas);
}

QImage UploadOnceTextureFactory::forRenderer(QImage image, QSGRendererInterface::GraphicsApi api)
{
    // The software renderer draws from the texture's own pixels: a picture without transparency (a photograph)
    // is kept there three bytes to a pixel, a quarter less than the decoder's four (a window-sized background:
    // 3 MB, not 4), and drawn the same. A graphics card's upload takes the four-byte form as it is, where the
    // three-byte one would be converted back, through a window's worth of memory, on the render thread.
    if (api == QSGRendererInterface::Software && image.format() == QImage::Format_RGB32)
        image.convertTo(QImage::Format_RGB888);
    return image;
}

QImage UploadOnceTextureFactory::image() const
{
    QMutexLocker lock(&m_mutex);
    // Pixels decoded here are not stored back, so after the first texture each call reads the file
    // again.
    return m_image.isNull() ? DrawnPictures::decode(m_source, m_box) : m_image;
}

bool UploadOnceTextureFactory::holdsPixels() const
{
    QMutexLocker lock(&m_mutex);
    return !m_image.isNull();
}

DrawnPictures *DrawnPictures::create(QQmlEngine *engine, QJSEngine *)
{
    if (engine && !engine->imageProvider(QLatin1String(providerName)))
        engine->addImageProvider(QLatin1String(providerName), new DrawnPictureProvider);
    return new DrawnPictures(nullptr);
}

QUrl DrawnPictures::address(const QUrl &source, const QSize &size) const
{
    if (pathOf(source).isEmpty())
        return source;
    // image://drawn/<width>x<height>/<the source address, base64url>: no character of the address can be read
    // as a separator or be decoded on the way.
    const QByteArray encoded =
        source.toEncoded().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QUrl(QStringLiteral("image://%1/%2x%3/%4")
                    .arg(QLatin1String(providerName))
                    .arg(std::max(0, size.width()))
                    .arg(std::max(0, size.height()))
                    .arg(QString::fromLatin1(encoded)));
}

bool DrawnPictures::isLocal(const QUrl &source) const
{
    return !pathOf(source).isEmpty();
}

QSize DrawnPictures::coverSize(const QSize &full, const QSize &box)
{
    if (full.isEmpty() || (box.width() <= 0 && box.height() <= 0))
        return full;
    // The larger ratio wins, so both sides of the box are covered: 4000x3000 for a box of 800x800
    // compares 0.2 with 0.267 and gives 1067x800. A side of 0 adds a ratio of 0 and leaves the
    // choice to the other.
    const double ratio = std::max(box.width() > 0 ? double(box.width()) / full.width() : 0.0,
                                  box.height() > 0 ? double(box.height()) / full.height() : 0.0);
    return QSize(std::max(1, int(std::lround(full.width() * ratio))), std::max(1, int(std::lround(full.height() * ratio))));
}

QImage DrawnPictures::decode(const QUrl &source, const QSize &box, QString *error)
{
    const QString path = pathOf(source);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("The picture %1 cannot be read.").arg(source.toString()));
        return {};
    }
    if (file.size() > DeviceMedia::kPictureMaxBytes) {
        fail(error, QStringLiteral("The picture %1 is larger than %2 bytes.")
                        .arg(source.toString())
                        .arg(DeviceMedia::kPictureMaxBytes));
        return {};
    }
    QImageReader reader(&file);
    reader.setAutoTransform(false); // as Image draws it by default
    const QSize full = reader.size();
    // The size is asked for before read(), so an oversized picture is refused before its pixels
    // are decoded. The product needs 64 bits: 50000 x 50000 is already past the range of int.
    if (full.isEmpty() || qint64(full.width()) * full.height() > DeviceMedia::kPictureMaxPixels) {
        fail(error, QStringLiteral("The picture %1 has no size that can be drawn.").arg(source.toString()));
        return {};
    }
    const QSize scaled = coverSize(full, box);
    if (scaled != full)
        reader.setScaledSize(scaled);
    QImage image = reader.read();
    if (image.isNull())
        fail(error, QStringLiteral("The picture %1 does not decode: %2").arg(source.toString(), reader.errorString()));
    return image;
}

// The forced flag keeps decoding off the interface thread even for an Image that did not ask for
// asynchronous loading.
DrawnPictureProvider::DrawnPictureProvider()
    : QQuickImageProvider(QQuickImageProvider::Texture, QQmlImageProviderBase::ForceAsynchronousImageLoading)
{
}

QQuickTextureFactory *DrawnPictureProvider::requestTexture(const QString &id, QSize *size, const QSize &)
{
    // "<width>x<height>/<base64url address>"
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const QStringList box = id.left(slash).split(QLatin1Char('x'));
    // Without a slash the index is -1 and the split above saw the whole id; this test must refuse
    // that before the index is used as an offset.
    if (slash <= 0 || box.size() != 2 || id.size() - slash > 8192)
        return nullptr;
    const QSize wanted(box.at(0).toInt(), box.at(1).toInt());
    // Broken base64 yields an empty address, which decode() refuses like any other that is not
    // local.
    const QUrl source = QUrl::fromEncoded(QByteArray::fromBase64(
        id.mid(slash + 1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors));
    QString error;
    QImage image = DrawnPictures::decode(source, wanted, &error);
    if (image.isNull()) {
        qCDebug(lcPictures).noquote() << error; // Image says that it failed, and shows its fallback
        return nullptr;
    }
    if (size)
        *size = image.size();
    // The source and box go along so that a later decode repeats this one at the same size.
    return new UploadOnceTextureFactory(std::move(image), source, wanted);
}

} // namespace vorela
