#pragma once

#include <QObject>
#include <QDBusVariant>
#include <QVariant>

#include <optional>

namespace vorela {

// Whether the desktop asks applications to leave out animations. Qt has no setting for it, so it is read
// from the desktop portal's settings where one runs (the GNOME "enable-animations" key and KDE's animation
// speed factor) and followed as it changes. With no portal, no session bus or no answer, motion stays on.
class MotionPreference : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool reduced READ reduced NOTIFY reducedChanged FINAL)

public:
    explicit MotionPreference(QObject *parent = nullptr);

    bool reduced() const;

    // Takes in one desktop setting as the portal delivers it (the value may arrive wrapped in D-Bus
    // variants); settings that say nothing about animations are ignored.
    void applySetting(const QString &group, const QString &key, const QVariant &value);

    // What one portal setting says: true for "reduce motion", false for "animate", none when the setting
    // is not about animations or its value has an unexpected type.
    static std::optional<bool> reducedFromSetting(const QString &group, const QString &key, const QVariant &value);

    // The process-wide preference, reading the desktop portal from its first use.
    static MotionPreference &desktop();

    // Starts reading the portal on the session bus and following its changes.
    void watchDesktopPortal();

signals:
    void reducedChanged();

private slots:
    void onPortalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    std::optional<bool> m_gnome;
    std::optional<bool> m_kde;
};

} // namespace vorela
