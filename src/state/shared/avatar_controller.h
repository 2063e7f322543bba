#pragma once

// The avatar editor's state: one picture at a time is shrunk (on a worker thread) and uploaded, or the current
// one removed. Every way a choice ends, failures included, clears the busy flag; a failure is told.

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vorela {

class AvatarController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    struct Backend
    {
        // SessionController::setAvatar: none removes the picture.
        std::function<QFuture<void>(const std::optional<QByteArray> &jpeg)> setAvatar;
        // Reads and shrinks a picked file (shrinkAvatarFile): none when it is no readable picture.
        std::function<QFuture<std::optional<QByteArray>>(const QString &path)> shrinkFile;
    };

    // For QML: the session's setAvatar and the shrinker.
    explicit AvatarController(QObject *parent = nullptr);
    AvatarController(Backend backend, QObject *parent = nullptr);
    ~AvatarController() override;

    bool busy() const { return m_busy; }

    // A picture the user picked; ignored while busy or for an address that is not a local file.
    Q_INVOKABLE void choosePicture(const QUrl &file);
    // Removes the current picture; ignored while busy.
    Q_INVOKABLE void removePicture();

signals:
    void busyChanged();

private:
    void setBusy(bool busy);
    void save(const std::optional<QByteArray> &jpeg);

    Backend m_backend;
    bool m_busy = false;
};

} // namespace vorela
