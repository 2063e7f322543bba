#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QQuickTextureFactory>
#include <QQuickImageProvider>
#include <QSGRendererInterface>
#include <QSize>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace vorela {

// Pictures from the program or the disk drawn in an Image without a copy of their pixels kept beside the
// texture. A picture that Image loads itself stays decoded in memory as long as it is shown (its texture factory
// holds it for a texture made again later), which for a window-sized background is a window's worth of pixels
// next to the same pixels on the graphics side. These are decoded on the image reader's thread at the size
// asked for, handed to the scene graph once and let go: a texture wanted again (a new graphics context, another
// window) decodes the file again.
//
// QML asks `DrawnPictures.address(source, size)` for the Image's source. Only qrc: and file: addresses go this
// way; any other address is answered as it is, for Image to load as before.
class DrawnPictures : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr const char *providerName = "drawn";

    // No default constructor: QML would make the singleton with it instead of create().
    explicit DrawnPictures(QObject *parent) : QObject(parent) {}
    // Registers the picture provider on the engine that makes the singleton (once per engine).
    static DrawnPictures *create(QQmlEngine *engine, QJSEngine *);

    // The address to give an Image for `source` decoded to cover `size` (device pixels, as Image's sourceSize
    // would be); `source` itself when it is not a local picture. The Image's own sourceSize stays unset.
    // (Not static: QML calls a static one without making the singleton, and so without its provider.)
    Q_INVOKABLE QUrl address(const QUrl &source, const QSize &size) const;
    // Whether `source` is a qrc: or file: address, which address() turns into one of these pictures.
    Q_INVOKABLE bool isLocal(const QUrl &source) const;

    // The size a picture of `full` pixels is decoded at to cover `box` with its proportions kept, as Image
    // decodes it with PreserveAspectCrop (it may be larger than the picture); `full` with no box.
    static QSize coverSize(const QSize &full, const QSize &box);

    // Reads and decodes the picture at a qrc: or file: address to cover `box`. Refuses a file over the
    // picture limits (bytes, pixels) or one that does not decode, saying why in `error`.
    static QImage decode(const QUrl &source, const QSize &box, QString *error = nullptr);
};

// Holds a decoded picture only until its texture is made; the texture keeps the pixels from then on. Asked for a
// texture or the image again, it decodes the file again.
class UploadOnceTextureFactory : public QQuickTextureFactory
{
public:
    UploadOnceTextureFactory(QImage image, QUrl source, QSize box);

    QSGTexture *createTexture(QQuickWindow *window) const override;
    QSize textureSize() const override { return m_size; }
    int textureByteCount() const override { return m_size.width() * m_size.height() * 4; }
    QImage image() const override;
    // Whether the decoded pixels are still held (until the first texture is made).
    bool holdsPixels() const;
    // The pixels as they are handed to a renderer of `api` (the same picture, perhaps in a smaller form).
    static QImage forRenderer(QImage image, QSGRendererInterface::GraphicsApi api);

private:
    mutable QMutex m_mutex; // a texture is made on the render thread, the image may be asked for elsewhere
    mutable QImage m_image;
    const QSize m_size;
    const QUrl m_source;
    const QSize m_box;
};

// The provider behind DrawnPictures' addresses, run on the image reader's thread.
class DrawnPictureProvider : public QQuickImageProvider
{
public:
    DrawnPictureProvider();
    QQuickTextureFactory *requestTexture(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace vorela
