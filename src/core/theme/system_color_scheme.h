#pragma once

// Whether the desktop prefers dark colours, and when that changes. The desktop portal's appearance setting is
// the source on Linux; with no session bus or no portal the answer is light.

#include <QObject>
#include <QVariant>

#include <optional>

class QDBusVariant;

namespace vorela {

class SystemColorScheme : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool prefersDark() const = 0;

signals:
    void changed();
};

// A scheme that is told its answer; for tests and for desktops without a source.
class FixedColorScheme final : public SystemColorScheme
{
    Q_OBJECT
public:
    explicit FixedColorScheme(bool dark = false, QObject *parent = nullptr) : SystemColorScheme(parent), m_dark(dark) {}
    bool prefersDark() const override { return m_dark; }
    void setPrefersDark(bool dark)
    {
        if (dark == m_dark)
            return;
        m_dark = dark;
        emit changed();
    }

private:
    bool m_dark;
};

class PortalColorScheme final : public SystemColorScheme
{
    Q_OBJECT
public:
    // Subscribes to the portal's setting changes and asks for the current value without waiting; with
    // `listenNow` false, that waits for listen() (the start-up does it after its first frame, as connecting to
    // the session bus waits on the bus).
    explicit PortalColorScheme(QObject *parent = nullptr, bool listenNow = true);
    // Subscribes and asks, once; later calls do nothing.
    void listen();
    bool prefersDark() const override { return m_dark; }

    // Asks the portal and waits at most `timeoutMs` for its answer; for the start-up, which needs the answer
    // before the first frame. No bus or no answer keeps what is known (light at first).
    void readNow(int timeoutMs);

    // The portal's colour-scheme value, however deeply wrapped in D-Bus variants: 1 prefers dark, 0 (no
    // preference) and 2 (light) do not; anything else is no answer.
    static std::optional<bool> decode(const QVariant &value);

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void take(const QVariant &value);
    bool m_dark = false;
    bool m_listening = false;
};

} // namespace vorela
