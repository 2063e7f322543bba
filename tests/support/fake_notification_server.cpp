/*
 * Gives a test its own D-Bus daemon and a notification service to put on it. PrivateBus::start
 * must succeed before connect, which uses the address the daemon printed. One of those connections
 * goes to FakeNotificationServer::start; calls that arrive over the bus are then recorded or
 * counted in public fields the test reads. Clearing the answers field makes Notify and
 * GetServerInformation leave their callers waiting.
 */
#include "fake_notification_server.h"

#include <QFile>
#include <QStandardPaths>

namespace vorela::testing {

PrivateBus::~PrivateBus()
{
    // The named connections are dropped while the daemon is still up, so they do not see their bus
    // vanish.
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        m_daemon.waitForFinished(3000);
    }
}

bool PrivateBus::start()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty() || !m_dir.isValid())
        return false;
    // No <servicedir>: nothing is started on demand, so a missing server stays missing.
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir=" + m_dir.path().toUtf8() + "</listen>"
               "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    // Closing writes out the buffered text, which must be on disk before the daemon reads it.
    file.close();

    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    // With --nofork the daemon stays this child process, so terminate reaches it. The socket's
    // name is chosen by the daemon inside m_dir, so its address has to be read back from standard
    // output.
    m_daemon.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(3000))
        return false;
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(3000))
            return false;
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    return !m_address.isEmpty();
}

QDBusConnection PrivateBus::connect(const QString &name)
{
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

FakeNotificationServer::FakeNotificationServer(QStringList capabilities) : m_capabilities(std::move(capabilities)) {}

bool FakeNotificationServer::start(QDBusConnection bus)
{
    // The object is registered before the name, so a client that sees the service name already
    // finds something to call there.
    return bus.isConnected()
           && bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                 QDBusConnection::ExportAllSlots)
           && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

uint FakeNotificationServer::Notify(const QString &app_name, uint replaces_id, const QString &app_icon,
                                    const QString &summary, const QString &body, const QStringList &actions,
                                    const QVariantMap &hints, int expire_timeout)
{
    calls.append({app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout});
    if (!answers) {
        // Tells QtDBus not to send the returned 0 as a reply. This works only inside a call that
        // came over D-Bus.
        setDelayedReply(true);
        return 0;
    }
    // A replacement keeps its id and uses up no new one: new, replace 100, new gives 100, 100,
    // 101.
    return replaces_id != 0 ? replaces_id : m_nextId++;
}

QString FakeNotificationServer::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    ++informationCalls;
    if (!answers) {
        setDelayedReply(true);
        return {};
    }
    vendor = QStringLiteral("Vorela tests");
    version = QStringLiteral("1.0");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notifications");
}

QStringList FakeNotificationServer::GetCapabilities()
{
    // Replies even while answers is false.
    ++capabilityCalls;
    return m_capabilities;
}

} // namespace vorela::testing
