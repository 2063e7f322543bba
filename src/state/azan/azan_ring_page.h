#pragma once

// The state of the page a ringing azan shows: the prayer, the city and the time from the alarm's payload, and
// the one action that silences it. Left alone, the page stops the azan and closes 420 s after it opened.
//
// The payload is read once: an absent or unreadable one, a `prayer` that is none of the three (`dhuhr` then), a
// `city` or `time` that is not a text, or a `time` that is not a clock time, read as their defaults.

#include "core/one_shot_timer.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

namespace vorela {

class AlarmEngine;

class AzanRingPage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap alarm READ alarm WRITE setAlarm NOTIFY alarmChanged)
    Q_PROPERTY(QString prayerLabel READ prayerLabel NOTIFY alarmChanged)
    // "به افق " and the city (nothing after it without one).
    Q_PROPERTY(QString cityLine READ cityLine NOTIFY alarmChanged)
    // The payload's time in Persian digits, or empty.
    Q_PROPERTY(QString timeText READ timeText NOTIFY alarmChanged)
    Q_PROPERTY(bool finished READ isFinished NOTIFY finishedChanged)
    Q_PROPERTY(QString stopText READ stopText CONSTANT)

public:
    static constexpr std::chrono::seconds kAutoClose{420};
    static constexpr int kMaxCityLength = 60;

    struct Dependencies
    {
        AlarmEngine *engine = nullptr;
        OneShotTimerFactory timers;
    };

    // The page's: the registry's engine and a timer on the event loop.
    explicit AzanRingPage(QObject *parent = nullptr);
    AzanRingPage(Dependencies dependencies, QObject *parent = nullptr);
    ~AzanRingPage() override;

    QVariantMap alarm() const { return m_alarm; }
    void setAlarm(const QVariantMap &alarm);
    QString prayerLabel() const { return m_prayerLabel; }
    QString cityLine() const { return m_cityLine; }
    QString timeText() const { return m_timeText; }
    bool isFinished() const { return m_finished; }
    QString stopText() const;

    // The page is shown: the 420-s countdown starts.
    Q_INVOKABLE void opened();
    // Stops the azan's alarm and asks for the page to close; once (the button or the countdown, whichever is
    // first).
    Q_INVOKABLE void stop();

signals:
    void alarmChanged();
    void finishedChanged();
    void closeRequested();

private:
    void read();

    Dependencies m_dependencies;
    std::unique_ptr<OneShotTimer> m_autoClose;
    QVariantMap m_alarm;
    QString m_prayerLabel;
    QString m_cityLine;
    QString m_timeText;
    bool m_finished = false;
};

} // namespace vorela
