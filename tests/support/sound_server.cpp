/*
 * Runs a private PulseAudio as a child process whose home, runtime folder, socket and log all lie
 * in one temporary folder. start() launches it, then asks it for its state with pactl until it
 * answers, and only then points this process's environment at the socket, so a failed start leaves
 * those variables as they were. The destructor waits for the server to end before the members, and
 * with them the folder, go away.
 */
#include "sound_server.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>

namespace vorela::test {

TestSoundServer::~TestSoundServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5'000)) {
        m_server.kill();
        m_server.waitForFinished(5'000);
    }
}

QString TestSoundServer::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("pulseaudio.log")));
    // Only the last 3000 bytes, enough for a failure message; the text may begin in the middle of
    // a line. A log that cannot be opened gives an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(3000)) : QString();
}

QString TestSoundServer::start()
{
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");
    const QString home = m_dir.filePath(QStringLiteral("home"));
    const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
    if (!QDir().mkpath(home) || !QDir().mkpath(runtime))
        return QStringLiteral("cannot make the server's folders");
    // A runtime folder has to belong to its user alone (mode 0700).
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString socket = runtime + QStringLiteral("/native");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    // Without this address the server does not find the user's session bus through the inherited
    // environment.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_server.setProcessEnvironment(env);
    m_server.setStandardErrorFile(m_dir.filePath(QStringLiteral("pulseaudio.log")));
    // -n skips the default start-up script, so just the two modules named here are asked for. Not
    // daemonizing keeps the server the direct child that QProcess watches and stops, and the idle
    // time of -1 keeps it up while no client is connected.
    m_server.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("--system=false"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("--daemonize=no"), QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--log-target=stderr"), QStringLiteral("--load=module-null-sink sink_name=test_sink"),
                    QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=%1").arg(socket)});
    if (!m_server.waitForStarted(10'000))
        return QStringLiteral("pulseaudio did not start (scripts/setup installs it)");

    // Added after the server has started, so only the pactl calls below see it.
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
    // A started process may not be listening yet. The pauses alone add up to 15 s; a server that
    // has exited ends the loop early, and its log goes into the answer.
    for (int i = 0; i < 300; ++i) {
        QProcess pactl;
        pactl.setProcessEnvironment(env);
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
        if (pactl.waitForFinished(10'000) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0) {
            // This process's clients: the server's socket, and a cookie file of the test's (the server lets
            // anyone in, and nothing is written to the user's home).
            qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
            qputenv("PULSE_COOKIE", m_dir.filePath(QStringLiteral("cookie")).toUtf8());
            return {};
        }
        if (m_server.state() == QProcess::NotRunning)
            break;
        QTest::qWait(50);
    }
    return QStringLiteral("the sound server did not answer:\n") + log();
}

} // namespace vorela::test
