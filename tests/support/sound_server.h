#pragma once

// A sound server of a test's own: PulseAudio with one null sink, reached only through a socket in the test's
// temporary folder. Sound clients this process makes after start() play into it, on the sink's clock as on a
// desktop (with no server at all the media backend falls back to a sink of its own, which on a loaded machine
// may run a song through in milliseconds). No user session is touched.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vorela::test {

class TestSoundServer
{
public:
    TestSoundServer() = default;
    TestSoundServer(const TestSoundServer &) = delete;
    TestSoundServer &operator=(const TestSoundServer &) = delete;
    ~TestSoundServer();

    // Starts the server and points this process's sound clients at it: empty once it answers, else why not.
    QString start();
    QString log() const;

private:
    QTemporaryDir m_dir;
    QProcess m_server;
};

} // namespace vorela::test
