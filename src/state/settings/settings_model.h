#pragma once

// The settings tab's values and actions: the account's summary lines, the azan and personalisation values, the
// support number, the version line, and the actions that reach outside (open tel:, sms: and the privacy page,
// copy the number, test alarms, sign out). Everything it shows follows the state it watches; it keeps nothing.

#include "data/models/azan_settings.h"
#include "data/models/user_profile.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vorela {

class Services;

namespace settingsvalues {
// The whole years since the birth date of `birthDateKey` on `today`, both Gregorian; a birthday that is today
// counts as come. None for a key that is no date, or one after `today`.
std::optional<int> ageFrom(QStringView birthDateKey, QDate today);
// "—" without a profile; else the name (or "بدون نام") and, when the age is known, "، ۲۹ سال". The age comes from
// the birth date when it reads as one, else from the stored age.
QString profileSummary(const std::optional<UserProfile> &profile, QDate today);
// "خاموش" unless the azan is active; else the city's name, " • " and the chosen prayers in the order fajr,
// dhuhr, maghrib, each without its leading "اذان ", joined by "، ".
QString azanSummary(const AzanSettings &settings);
// "+98" and exactly ten ASCII digits, grouped "+98 912 345 6789"; anything else unchanged.
QString formatPhone(const QString &number);
// The remote support number trimmed, or `fallback` when that is empty or longer than a phone number can be.
QString supportNumber(const QString &remote, const QString &fallback);
} // namespace settingsvalues

class SettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString profileSummary READ profileSummary NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString phone READ phone NOTIFY changed)
    Q_PROPERTY(QString memberSince READ memberSince NOTIFY changed)
    Q_PROPERTY(QString previousVisit READ previousVisit NOTIFY changed)
    Q_PROPERTY(QString azanSummary READ azanSummary NOTIFY changed)
    Q_PROPERTY(QString soundValue READ soundValue NOTIFY changed)
    Q_PROPERTY(QString backgroundValue READ backgroundValue NOTIFY changed)
    Q_PROPERTY(QString supportNumber READ supportNumber NOTIFY changed)
    Q_PROPERTY(QString supportDisplay READ supportDisplay NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)

public:
    explicit SettingsModel(QObject *parent = nullptr);
    // For tests: another registry and the day the ages are counted on.
    SettingsModel(Services &services, QObject *parent = nullptr);

    QString profileSummary() const;
    QString name() const;
    QString phone() const;
    QString memberSince() const;
    QString previousVisit() const;
    QString azanSummary() const;
    QString soundValue() const;
    QString backgroundValue() const;
    QString supportNumber() const;
    QString supportDisplay() const;
    QString versionText() const;

    // Whether the page of a resolved QML address is part of the program (qrc: or a local file).
    Q_INVOKABLE static bool pageExists(const QUrl &page);

    // tel: and sms: of the support number; a system that opens neither says so in a message. Answers whether the
    // system took the address.
    Q_INVOKABLE bool callSupport();
    Q_INVOKABLE bool textSupport();
    Q_INVOKABLE void copySupport();
    Q_INVOKABLE void openPrivacyPage();

    Q_INVOKABLE void testAlarm();
    Q_INVOKABLE void testNotification();
    Q_INVOKABLE void signOut();

    // The address the call and text buttons open: the scheme with the number as its path.
    static QUrl supportUrl(const QString &scheme, const QString &number);

signals:
    void changed();

private:
    void watch();
    void watchAccount();
    bool openSupport(const QString &scheme);
    QDate today() const;

    Services *m_services;
};

} // namespace vorela
