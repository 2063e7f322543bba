/*
 * Lets two processes over the same folder meet on a local socket whose name comes from user and
 * folder. The newcomer sends one line and waits for a one-line answer, which the listening side
 * gives just before it emits its signal. Call notifyRunning() before listen(): when the name is
 * taken, listen() removes what holds it.
 */
#include "services/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <unistd.h>

namespace vorela {

namespace {
constexpr char kActivate[] = "activate\n";
constexpr char kAnswer[] = "ok\n";
} // namespace

SingleInstance::SingleInstance(const QString &storeFolder, QObject *parent)
    : QObject(parent), m_name(serverNameFor(storeFolder))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverNameFor(const QString &storeFolder)
{
    // Made absolute first, so that a relative and a full spelling of one folder give the same
    // name.
    const QString canonical = QDir(storeFolder).absolutePath();
    // 24 hex digits keep the name equally short however long the path is, since socket paths have
    // a small length limit.
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("vorela-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

bool SingleInstance::notifyRunning(int timeoutMs)
{
    QLocalSocket socket;
    QEventLoop loop;
    bool answered = false;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::connected, &loop, [&] { socket.write(kActivate); });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        if (socket.canReadLine() && socket.readLine() == QByteArray(kAnswer)) {
            answered = true;
            loop.quit();
        }
    });
    connect(&socket, &QLocalSocket::errorOccurred, &loop, [&] {
        if (!answered)
            loop.quit();
    });
    socket.connectToServer(m_name);
    // A connection that fails at once reports its error before the loop runs, where quit() has no
    // effect; without this check the call would sit out the whole time-out.
    if (socket.state() == QLocalSocket::UnconnectedState)
        return false;
    timeout.start(timeoutMs);
    loop.exec();
    socket.abort();
    return answered;
}

bool SingleInstance::listen()
{
    // A repeated call makes no second server; it reports how the first attempt ended.
    if (m_server)
        return m_server->isListening();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // Nobody answered on this name a moment ago, so what is there is a leftover of a crashed instance.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket *client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                while (client->canReadLine()) {
                    if (client->readLine() == QByteArray(kActivate)) {
                        client->write(kAnswer);
                        // Sent before the signal, so that slow work in a connected slot does not
                        // use up the newcomer's time-out.
                        client->flush();
                        emit activationRequested();
                    }
                }
            });
        }
    });
    return true;
}

} // namespace vorela

#include "moc_single_instance.cpp"
