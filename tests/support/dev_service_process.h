#pragma once

// Header-only: the program's path (VORELA_BINARY_DIR) is defined for the test executables, not for this library.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace vorela::test {

// The development service (build/vorela-devservice) run by a test: on a free loopback port read from its first
// line, with --with-parent so it ends with the test even after a crash, stopped by its process id when this
// object goes.
class DevServiceProcess
{
public:
    DevServiceProcess() = default;
    ~DevServiceProcess() { stop(); }
    DevServiceProcess(const DevServiceProcess &) = delete;
    DevServiceProcess &operator=(const DevServiceProcess &) = delete;

    // Starts it with `arguments` added; false (with `error()` saying why) when it did not start listening.
    bool start(const QStringList &arguments = {})
    {
        const QString program = QStringLiteral(VORELA_BINARY_DIR "/vorela-devservice");
        if (!QFile::exists(program)) {
            m_error = QStringLiteral("build vorela-devservice first");
            return false;
        }
        m_process.setProgram(program);
        m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--with-parent")}
                               + arguments);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000)) {
            m_error = m_process.errorString();
            return false;
        }
        const QRegularExpression listening(QStringLiteral("^vorela-devservice: listening on (http://127\\.0\\.0\\.1:\\d+)"));
        while (m_origin.isEmpty()) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(10000)) {
                m_error = QStringLiteral("the service printed no address: ") + QString::fromUtf8(m_output);
                stop();
                return false;
            }
            while (m_process.canReadLine() && m_origin.isEmpty()) {
                const QByteArray line = m_process.readLine();
                m_output += line;
                if (const auto match = listening.match(QString::fromUtf8(line)); match.hasMatch())
                    m_origin = match.captured(1);
            }
        }
        return true;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate(); // SIGTERM to its own process id
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // "http://127.0.0.1:<port>"
    const QString &origin() const { return m_origin; }
    const QString &error() const { return m_error; }

private:
    QProcess m_process;
    QString m_origin;
    QString m_error;
    QByteArray m_output;
};

} // namespace vorela::test
