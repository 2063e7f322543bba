#pragma once

// The development service (build/vorela-devservice) as a child process of one test, on a free loopback port,
// with every one-time code fixed. It stops with the test: by its pid when this object goes, and by itself when
// the test process ends in any other way (its standard input closes).
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vorela {
class ApiClient;
class TokenStorage;
} // namespace vorela

namespace vorela::test {

class DevServiceProcess
{
public:
    static constexpr const char *code = "24680";

    DevServiceProcess() = default;
    ~DevServiceProcess();
    DevServiceProcess(const DevServiceProcess &) = delete;
    DevServiceProcess &operator=(const DevServiceProcess &) = delete;

    // Starts the service and waits for its address; false with the reason in error() when it did not come up.
    bool startProgram(const QString &program, const QStringList &extraArguments = {});
#ifdef VORELA_BINARY_DIR
    // The service of this build tree.
    bool start(const QStringList &extraArguments = {})
    {
        return startProgram(QStringLiteral(VORELA_BINARY_DIR "/vorela-devservice"), extraArguments);
    }
#endif
    void stop();
    // "http://127.0.0.1:<port>"
    const QString &origin() const { return m_origin; }
    const QString &error() const { return m_error; }

private:
    QProcess m_process;
    QString m_origin;
    QString m_error;
};

// Signs `phone` in through `client` with the fixed code and stores the tokens. Throws when the service refuses.
void signInToDevService(ApiClient &client, TokenStorage &tokens, const QString &phone);

} // namespace vorela::test
