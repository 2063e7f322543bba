#pragma once

// Network pictures shown by the interface (a service background, the profile picture) are kept in a disk cache
// under the user's cache folder, so they are fetched once.

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

namespace vorela {

class CachedNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    static constexpr qint64 kReadBufferBytes = 16 * 1024 * 1024 + 64 * 1024;
    static constexpr int kTransferTimeoutMs = 30'000;

    // `folder`: where the cache lives (default: defaultImageCacheFolder(), <cache location>/images). An account
    // deletion empties it (eraseAccountFiles).
    explicit CachedNetworkFactory(QString folder = {});
    QNetworkAccessManager *create(QObject *parent) override;

private:
    QString m_folder;
};

} // namespace vorela
