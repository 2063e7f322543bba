#include "app/rounded_picture.h"

#include "services/music/folder_music.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QQmlEngine>
#include <QQmlFile>
#include <QQuickWindow>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace vorela {

namespace {

bool isNetworkAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Moves what the reply holds to the end of `bytes`, never more than one byte past `cap`. The bytes are read in
// place into room reserved for the whole cap at the start, so the buffer never grows by copying: a growth by
// doubling would hold the old and the new buffer at once, three times the cap at its peak.
void takeAvailable(QNetworkReply *reply, QByteArray &bytes, qint64 cap)
{
    const qint64 room = cap + 1 - bytes.size();
    const qint64 take = std::min(std::max<qint64>(room, 0), reply->bytesAvailable());
    if (take <= 0)
        return;
    const qint64 at = bytes.size();
    bytes.resize(at + take);
    const qint64 got = reply->read(bytes.data() + at, take);
    bytes.resize(at + std::max<qint64>(got, 0));
}

// Reads a picture from a file or from bytes at the size that covers box; a null image when it cannot.
QImage decodeCovering(const QString &path, const QByteArray &bytes, bool fromBytes, const QSizeF &box)
{
    QBuffer buffer;
    QImageReader reader;
    if (fromBytes) {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    } else {
        reader.setFileName(path);
    }
    reader.setAutoTransform(true);
    QSize full = reader.size();
    // A picture turned a quarter by its orientation tag is laid out the other way round.
    if (full.isValid() && reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
        full.transpose();
    const QSize wanted = RoundedPicture::coverSize(full, box);
    if (wanted.isValid() && wanted != full) {
        QSize scaled = wanted;
        if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
            scaled.transpose();
        reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // A reader that cannot scale while decoding answers the full picture: bring it down here.
    if (wanted.isValid() && (image.width() > wanted.width() + 1 || image.height() > wanted.height() + 1))
        image = image.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

RoundedPicture::RoundedPicture(QQuickItem *parent) : QQuickPaintedItem(parent) {}

RoundedPicture::~RoundedPicture()
{
    if (m_reply)
        m_reply->abort();
}

QSize RoundedPicture::coverSize(const QSize &full, const QSizeF &box)
{
    if (full.isEmpty() || !(box.width() > 0 && box.height() > 0))
        return {};
    const double scale = std::max(box.width() / full.width(), box.height() / full.height());
    if (!std::isfinite(scale) || scale >= 1)
        return full;
    return QSize(std::max(1, static_cast<int>(std::ceil(full.width() * scale - 1e-6))),
                 std::max(1, static_cast<int>(std::ceil(full.height() * scale - 1e-6))));
}

void RoundedPicture::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    reload();
}

void RoundedPicture::setEmbeddedIn(const QUrl &file)
{
    if (file == m_embeddedIn)
        return;
    m_embeddedIn = file;
    emit embeddedInChanged();
    reload();
}

void RoundedPicture::readEmbedded()
{
    const QString path = m_embeddedIn.isLocalFile() ? m_embeddedIn.toLocalFile() : QString();
    if (path.isEmpty())
        return;
    const quint64 generation = m_generation;
    QtConcurrent::run([path] { return FolderMusicSource::coverOfFile(path); })
        .then(this, [this, generation](const QByteArray &bytes) {
            if (generation != m_generation || bytes.isEmpty())
                return;
            m_bytes = bytes;
            m_haveBytes = true;
            decode();
        });
}

void RoundedPicture::setCornerRadius(qreal radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    emit cornerRadiusChanged();
    update();
}

void RoundedPicture::setCircle(bool circle)
{
    if (circle == m_circle)
        return;
    m_circle = circle;
    emit circleChanged();
    update();
}

QSizeF RoundedPicture::boxInPixels() const
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    return QSizeF(width() * ratio, height() * ratio);
}

void RoundedPicture::clear()
{
    const bool was = ready();
    m_image = QImage();
    m_decodedFor = QSize();
    if (was)
        emit readyChanged();
    update();
}

void RoundedPicture::reload()
{
    ++m_generation;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_bytes.clear();
    m_haveBytes = false;
    clear();
    if (!isComponentComplete() || !hasInput())
        return;
    if (m_source.isEmpty())
        readEmbedded();
    else if (isNetworkAddress(m_source))
        fetch();
    else
        decode();
}

void RoundedPicture::fetch()
{
    QQmlEngine *engine = qmlEngine(this);
    QNetworkAccessManager *network = engine ? engine->networkAccessManager() : nullptr;
    if (!network)
        return;
    QNetworkRequest request(m_source);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = network->get(request);
    m_reply = reply;
    // The toolkit reads no further ahead than this while the bytes wait here, so a picture that never ends stops
    // near the limit instead of filling memory.
    reply->setReadBufferSize(readBufferBytes);
    const quint64 generation = m_generation;
    // A picture larger than the limit is refused as soon as its size is known or its bytes pass the limit.
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            reply->abort();
    });
    // Reserved, not touched: only what arrives becomes resident.
    m_bytes.reserve(maxBytes + 1);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, generation] {
        if (generation != m_generation)
            return;
        takeAvailable(reply, m_bytes, maxBytes);
        if (m_bytes.size() > maxBytes) {
            m_bytes = QByteArray();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        reply->deleteLater();
        if (generation != m_generation)
            return;
        m_reply = nullptr;
        if (reply->error() == QNetworkReply::NoError)
            takeAvailable(reply, m_bytes, maxBytes);
        if (reply->error() != QNetworkReply::NoError || m_bytes.size() > maxBytes) {
            m_bytes = QByteArray();
            return;
        }
        m_bytes.squeeze(); // kept for a later decode: no more than the picture
        m_haveBytes = true;
        decode();
    });
}

void RoundedPicture::decode()
{
    if (!isComponentComplete() || !hasInput()
        || ((m_source.isEmpty() || isNetworkAddress(m_source)) && !m_haveBytes))
        return;
    const QSizeF box = boxInPixels();
    if (!(box.width() > 0 && box.height() > 0))
        return; // laid out later: the geometry change decodes then
    if (m_decoding) {
        m_wanted = true;
        return;
    }
    m_decoding = true;
    m_wanted = false;
    m_decodedFor = box.toSize();
    const quint64 generation = m_generation;
    const QString path = QQmlFile::urlToLocalFileOrQrc(m_source);
    const bool fromBytes = m_haveBytes;
    if (!fromBytes && path.isEmpty()) {
        m_decoding = false;
        return;
    }
    QtConcurrent::run(decodeCovering, path, m_bytes, fromBytes, box)
        .then(this, [this, generation](const QImage &image) { show(image, generation); });
}

void RoundedPicture::show(QImage image, quint64 generation)
{
    m_decoding = false;
    if (generation == m_generation) {
        const bool was = ready();
        m_image = std::move(image);
        if (was || ready())
            emit readyChanged();
        update();
    }
    if (m_wanted)
        decode();
}

void RoundedPicture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    // Decoded again only when the box outgrows the picture; a smaller box draws it scaled down.
    const QSize box = boxInPixels().toSize();
    if (m_decodedFor.isEmpty() || box.width() > m_decodedFor.width() + 1 || box.height() > m_decodedFor.height() + 1)
        decode();
}

void RoundedPicture::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || (change == ItemSceneChange && value.window))
        geometryChange(boundingRect(), QRectF());
}

void RoundedPicture::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    reload();
}

void RoundedPicture::paint(QPainter *painter)
{
    if (m_image.isNull() || !(width() > 0 && height() > 0))
        return;
    const QRectF box = boundingRect();
    // Cover: the picture scaled so that it fills the box, centred, its overflow cut off.
    const double scale = std::max(box.width() / m_image.width(), box.height() / m_image.height());
    const QPointF offset((box.width() - m_image.width() * scale) / 2, (box.height() - m_image.height() * scale) / 2);
    QBrush brush(m_image);
    brush.setTransform(QTransform::fromTranslate(offset.x(), offset.y()).scale(scale, scale));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    if (m_circle) {
        const double radius = std::min(box.width(), box.height()) / 2;
        painter->drawEllipse(box.center(), radius, radius);
    } else {
        const double radius = std::clamp(m_cornerRadius, 0.0, std::min(box.width(), box.height()) / 2);
        painter->drawRoundedRect(box, radius, radius);
    }
}

} // namespace vorela

#include "moc_rounded_picture.cpp"
