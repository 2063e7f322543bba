#include "app/image_cache.h"

#include "services/account_files.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>

namespace vorela {

namespace {

// Every reply of the interface's network access reads at most this far ahead of its reader, and ends when no
// byte has come for the time-out: a picture address answering without end costs a bounded amount of memory.
// The picture loaders take a reply whole when it ends, so the buffer holds the largest picture they accept.
class BoundedNetworkAccess : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        if (reply)
            reply->setReadBufferSize(CachedNetworkFactory::kReadBufferBytes);
        return reply;
    }
};

} // namespace

CachedNetworkFactory::CachedNetworkFactory(QString folder) : m_folder(std::move(folder))
{
    if (m_folder.isEmpty())
        m_folder = defaultImageCacheFolder();
}

QNetworkAccessManager *CachedNetworkFactory::create(QObject *parent)
{
    auto *manager = new BoundedNetworkAccess(parent);
    manager->setTransferTimeout(kTransferTimeoutMs);
    auto *cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(m_folder);
    cache->setMaximumCacheSize(64 * 1024 * 1024);
    manager->setCache(cache);
    return manager;
}

} // namespace vorela
