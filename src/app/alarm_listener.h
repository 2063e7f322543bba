#pragma once

// Puts one full-screen ring screen over everything for each alarm that starts ringing. Alarms that start
// ringing together are shown one after another, each when the previous screen was closed; an alarm that starts
// ringing while a screen is open gets its screen at once, on top. The QML root pushes and reports closing.

#include "app/ringing_source.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <list>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace vorela {

class AlarmListener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Set by the root once it can push pages; until then a ring screen that comes up is skipped.
    Q_PROPERTY(bool presenterReady READ presenterReady WRITE setPresenterReady NOTIFY presenterReadyChanged)
public:
    enum class Screen { Task, Azan, Birthday };
    Q_ENUM(Screen)

    // The parent is required so that QML 6.4 uses create() (the registered instance) rather than making one.
    explicit AlarmListener(QObject *parent);
    ~AlarmListener() override;

    // The instance QML sees; the start-up registers the one it made before the interface loads.
    static void setInstance(AlarmListener *listener);
    static AlarmListener *create(QQmlEngine *, QJSEngine *);

    void setSource(RingingSource *source);
    bool presenterReady() const { return m_presenterReady; }
    void setPresenterReady(bool ready);

    // The page of an alarm, by its payload's type word (ringScreenFor of the alarm requests decides).
    static Screen screenFor(const QString &payload);

    // One event of the ringing set.
    void onRinging(const QList<RingingAlarm> &ringing);
    // The root closed the page it pushed for `pageId`.
    Q_INVOKABLE void pageClosed(int pageId);

    int openPages() const;

signals:
    void presenterReadyChanged();
    // Push a full-screen page for this alarm; `alarm` holds id, payload and the alarm's details.
    void pushRequested(int pageId, vorela::AlarmListener::Screen screen, const QVariantMap &alarm);
    // An alarm started ringing: the window should come forward.
    void alarmStarted(int id);

private:
    struct Entry
    {
        RingingAlarm alarm;
        quint64 ring = 0; // which ringing of this id the entry belongs to
    };
    struct Pass
    {
        QList<Entry> pending;
        int openPage = -1;
    };
    void advance(std::list<Pass>::iterator pass);

    QPointer<RingingSource> m_source;
    bool m_presenterReady = false;
    QHash<int, quint64> m_shown; // id -> the ringing it was shown for
    quint64 m_nextRing = 1;
    int m_nextPage = 1;
    std::list<Pass> m_passes;
};

} // namespace vorela
