#pragma once

#include <QFuture>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkReply;

namespace vorela {

// A picture cut to a rounded rectangle (or, with `circle`, to the largest centred circle), scaled to cover
// its box and cropped where it overflows. The picture is decoded at the size it is shown at (the box in
// device pixels, grown to keep its proportions), off the interface thread, and again when the box grows;
// never at its full size. Local files and resources are read directly, network addresses through the
// engine's network access (and so its disk cache), at most maxBytes of them and within the time limit.
// A source that cannot be read or decoded shows nothing, and `ready` stays false.
class RoundedPicture : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged FINAL)
    // In place of `source`: the picture embedded in this song file (its cover), read off the interface thread.
    Q_PROPERTY(QUrl embeddedIn READ embeddedIn WRITE setEmbeddedIn NOTIFY embeddedInChanged FINAL)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged FINAL)
    Q_PROPERTY(bool circle READ circle WRITE setCircle NOTIFY circleChanged FINAL)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged FINAL)
    Q_PROPERTY(QSize decodedSize READ decodedSize NOTIFY readyChanged FINAL)

public:
    static constexpr qint64 maxBytes = 16 * 1024 * 1024;
    static constexpr qint64 readBufferBytes = 256 * 1024; // what the network may read ahead of this item
    static constexpr int timeoutMs = 30'000;

    explicit RoundedPicture(QQuickItem *parent = nullptr);
    ~RoundedPicture() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QUrl embeddedIn() const { return m_embeddedIn; }
    void setEmbeddedIn(const QUrl &file);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    bool circle() const { return m_circle; }
    void setCircle(bool circle);
    bool ready() const { return !m_image.isNull(); }
    QSize decodedSize() const { return m_image.size(); }

    void paint(QPainter *painter) override;

    // The size to decode a picture of `full` pixels at so that it covers `box` (device pixels): its
    // proportions kept, never larger than the picture itself. Empty when either is empty.
    static QSize coverSize(const QSize &full, const QSizeF &box);

signals:
    void sourceChanged();
    void embeddedInChanged();
    void cornerRadiusChanged();
    void circleChanged();
    void readyChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void componentComplete() override;

private:
    QSizeF boxInPixels() const;
    void reload();
    void fetch();
    void readEmbedded();
    void decode();
    bool hasInput() const { return !m_source.isEmpty() || !m_embeddedIn.isEmpty(); }
    void show(QImage image, quint64 generation);
    void clear();

    QUrl m_source;
    QUrl m_embeddedIn;
    qreal m_cornerRadius = 0;
    bool m_circle = false;
    QImage m_image;
    QSize m_decodedFor;              // the box (device pixels) the shown picture was decoded for
    QByteArray m_bytes;              // a network picture's bytes, kept to decode again when the box grows
    bool m_haveBytes = false;
    QPointer<QNetworkReply> m_reply;
    quint64 m_generation = 0;        // answers of an older source or box are dropped
    bool m_decoding = false;
    bool m_wanted = false;           // a decode was asked for while one ran
};

} // namespace vorela
