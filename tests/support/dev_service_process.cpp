/*
 * Runs the development service as a child process and signs a client in to it. startProgram
 * returns true once the address the service printed is in m_origin; stop, which the destructor
 * also calls, ends the process. signInToDevService needs a client that reaches the running
 * service, because it sends the same code that startProgram passed on the command line.
 */
#include "dev_service_process.h"

#include "data/api/api_client.h"
#include "data/api/token_storage.h"
#include "future_wait.h"

#include <QFile>
#include <QRegularExpression>

namespace vorela::test {

DevServiceProcess::~DevServiceProcess() { stop(); }

bool DevServiceProcess::startProgram(const QString &program, const QStringList &extraArguments)
{
    if (!QFile::exists(program)) {
        m_error = QStringLiteral("build vorela-devservice first");
        return false;
    }
    m_process.setProgram(program);
    m_process.setArguments(QStringList{"--port", "0", "--code", code, "--resend", "0", "--stream-delay", "1",
                                       "--with-parent"}
                           + extraArguments);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start();
    if (!m_process.waitForStarted()) {
        m_error = m_process.errorString();
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    QByteArray output;
    // Each pass waits up to ten seconds for new output, so the limit is on silence and not on the
    // whole start. What was read is kept across passes so the error can quote it.
    while (m_origin.isEmpty()) {
        if (!m_process.waitForReadyRead(10000)) {
            m_error = QStringLiteral("the service printed no address: ") + QString::fromUtf8(output);
            return false;
        }
        output += m_process.readAll();
        if (const auto match = listening.match(QString::fromUtf8(output)); match.hasMatch())
            m_origin = match.captured(1);
    }
    // Its request log is not needed; drain it so the pipe never fills.
    QObject::connect(&m_process, &QProcess::readyRead, &m_process, [this] { m_process.readAll(); });
    return true;
}

void DevServiceProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // terminate is a request the process may not act on, so one still running after five seconds
    // is killed.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void signInToDevService(ApiClient &client, TokenStorage &tokens, const QString &phone)
{
    // resultOf rethrows a failure, so verify is sent only after this request succeeded, and tokens
    // are saved only after both.
    resultOf(client.post(QStringLiteral("/auth/otp/request"), Json{{"phone", phone.toStdString()}}));
    const Json answer = resultOf(client.post(
        QStringLiteral("/auth/otp/verify"),
        Json{{"phone", phone.toStdString()}, {"code", DevServiceProcess::code}, {"device", "test"}, {"platform", "Linux"}}));
    resultOf(tokens.save(QString::fromStdString(answer.at("accessToken").get<std::string>()),
                         QString::fromStdString(answer.at("refreshToken").get<std::string>())));
}

} // namespace vorela::test
