#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace vorela {

// Lets a second start hand over to the instance already running over the same store folder: the newcomer asks
// the running one to bring its window forward and then exits. Instances over different folders never meet.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &storeFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString serverNameFor(const QString &storeFolder);
    const QString &serverName() const { return m_name; }

    // Asks a running instance to come forward; true when one answered within the time-out. Runs a local
    // event loop while it waits, so it never blocks the other side when both live in one process.
    bool notifyRunning(int timeoutMs = 1500);
    // Starts answering later starts. A stale socket left by a crashed instance is replaced.
    bool listen();

signals:
    void activationRequested();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};

} // namespace vorela
