#pragma once

// The azan settings page's side: today's six prayer times at the chosen city (Iran's date and clock, rebuilt
// when Iran's day changes, even while the page stays open and whatever the machine's zone), and the page's
// changes with their messages. A change whose write fails says so, and the page's controls fall back to the
// stored state (they are bound to the account's AzanController).

#include "core/one_shot_timer.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace vorela {

class AzanController;
class Clock;

class AzanSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // "اوقات شرعی امروز به افق " and the city's name.
    Q_PROPERTY(QString tableTitle READ tableTitle NOTIFY tableChanged)
    // Iran's date of today in full (weekday, day, month, year).
    Q_PROPERTY(QString dateText READ dateText NOTIFY tableChanged)
    // Six rows: {kind: "azan"|"info", prayer (azan rows), label, time (Iran clock, Persian digits), ticked}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY tableChanged)
    // The sound row's text: the recording's title, or the built-in one's name.
    Q_PROPERTY(QString soundText READ soundText NOTIFY tableChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    struct Dependencies
    {
        std::function<AzanController *()> controller;
        const Clock *clock = nullptr;
        OneShotTimerFactory timers;
    };

    explicit AzanSettingsModel(QObject *parent = nullptr);
    AzanSettingsModel(Dependencies dependencies, QObject *parent = nullptr);
    ~AzanSettingsModel() override;

    QString tableTitle() const { return m_tableTitle; }
    QString dateText() const { return m_dateText; }
    QVariantList rows() const { return m_rows; }
    QString soundText() const;
    QVariantMap texts() const;
    QDate today() const { return m_today; }

    // The Iran clock text of a UTC instant: "HH:mm" in Persian digits.
    static QString timeText(const QDateTime &instant);

    // Each answers whether the change was stored; a failure shows "انجام نشد؛ دوباره امتحان کن.".
    Q_INVOKABLE bool setEnabled(bool enabled);
    Q_INVOKABLE bool setPrayer(const QString &prayer, bool on);
    // A city as the picker gives it: {name, province, lat, lng}.
    Q_INVOKABLE bool chooseCity(const QVariantMap &city);
    // Sets the test azan; the message says whether it will ring.
    Q_INVOKABLE bool testAzan();

public slots:
    // Builds the table for Iran's date now and arms the countdown to Iran's next midnight.
    void rebuild();

signals:
    void tableChanged();

private:
    AzanController *controller() const;
    void follow();
    bool answer(bool stored);

    Dependencies m_dependencies;
    std::unique_ptr<OneShotTimer> m_midnight;
    QPointer<AzanController> m_followed;
    QMetaObject::Connection m_followConnection;
    QDate m_today;
    QString m_tableTitle;
    QString m_dateText;
    QVariantList m_rows;
};

} // namespace vorela
