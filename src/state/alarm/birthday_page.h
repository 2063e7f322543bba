#pragma once

// The birthday page's state: the greeting for the signed-in profile (followed live), the age reached this Jalali
// year and its wish, and the page's one action. Opened for the ringing birthday alarm its button also stops
// that alarm; opened by the shell's greeting (no alarm) it only closes. Opening the page records the Jalali year
// as celebrated, except for the settings screen's test alarm, which must not hide that year's real greeting.

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vorela {

class AlarmEngine;
class Clock;
class LocalStore;
class SessionController;
struct UserProfile;

class BirthdayPage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap alarm READ alarm WRITE setAlarm NOTIFY alarmChanged)
    // The profile's greeting without its cake: "تولدت مبارک" + (" " + name) + "!".
    Q_PROPERTY(QString title READ title NOTIFY profileChanged)
    // age + " سالگی‌ات مبارک 🎉", or empty when there is no age above 0.
    Q_PROPERTY(QString ageLine READ ageLine NOTIFY profileChanged)
    Q_PROPERTY(QString wish READ wish NOTIFY profileChanged)
    Q_PROPERTY(bool finished READ isFinished NOTIFY finishedChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    struct Dependencies
    {
        LocalStore *store = nullptr;
        AlarmEngine *engine = nullptr;
        const Clock *clock = nullptr;
        std::function<std::optional<UserProfile>()> profile;
    };

    // The page's: the registry's store, engine, clock and session (`Services::instance()`).
    explicit BirthdayPage(QObject *parent = nullptr);
    BirthdayPage(Dependencies dependencies, QObject *parent = nullptr);
    ~BirthdayPage() override;

    // True when birthday_celebrated_year holds the Jalali year of `now`; anything unreadable there counts as not
    // celebrated.
    static bool celebratedThisYear(const LocalStore &store, const QDateTime &now);

    QVariantMap alarm() const { return m_alarm; }
    void setAlarm(const QVariantMap &alarm);
    int alarmId() const; // 0 when the shell opened the page
    QString title() const;
    QString ageLine() const;
    QString wish() const;
    bool isFinished() const { return m_finished; }
    QVariantMap texts() const;

    // The page is shown: stores the current Jalali year under birthday_celebrated_year (a failed write is only
    // printed), unless the page is the test alarm's.
    Q_INVOKABLE void opened();
    // "ممنونم!": stops the alarm the page rings for, if any, then asks for the page to close. Once.
    Q_INVOKABLE void close();

    // The profile changed: title, age and wish follow.
    void refresh() { emit profileChanged(); }

signals:
    void alarmChanged();
    void profileChanged();
    void finishedChanged();
    void closeRequested();

private:
    std::optional<UserProfile> profile() const;
    std::optional<int> age() const;
    const Clock &clock() const;

    Dependencies m_dependencies;
    QVariantMap m_alarm;
    bool m_finished = false;
};

} // namespace vorela
