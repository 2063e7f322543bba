/*
 * Turns each change of the ringing set into page requests for the QML root. onRinging compares the
 * set with m_shown, gathers the newly started alarms into a Pass and hands it to advance, which
 * requests one page and stops. pageClosed finds the pass that owns the closed page and advances it
 * again, until the pass is empty and removed. Several passes can have a page open at once, one per
 * event that brought new alarms.
 */
#include "app/alarm_listener.h"

#include "services/alarm/alarm_request.h"

#include <QJSEngine>

namespace vorela {

namespace {
AlarmListener *s_listener = nullptr;
}

AlarmListener::~AlarmListener()
{
    // Only the registered listener clears the pointer, so destroying an older one can't unregister
    // its successor.
    if (s_listener == this)
        s_listener = nullptr;
}

void AlarmListener::setInstance(AlarmListener *listener)
{
    s_listener = listener;
}

AlarmListener *AlarmListener::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT_X(s_listener, "AlarmListener", "the start-up registers the listener before QML loads");
    // Without this the QML engine would take ownership of the returned singleton and delete an
    // object that C++ created.
    QJSEngine::setObjectOwnership(s_listener, QJSEngine::CppOwnership);
    return s_listener;
}

AlarmListener::AlarmListener(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<vorela::RingingAlarm>();
    qRegisterMetaType<QList<vorela::RingingAlarm>>();
}

void AlarmListener::setSource(RingingSource *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    // Only later signals are followed; alarms already ringing in the new source are not fetched
    // here.
    m_source = source;
    if (source)
        connect(source, &RingingSource::ringingChanged, this, &AlarmListener::onRinging);
}

void AlarmListener::setPresenterReady(bool ready)
{
    if (ready == m_presenterReady)
        return;
    m_presenterReady = ready;
    emit presenterReadyChanged();
}

AlarmListener::Screen AlarmListener::screenFor(const QString &payload)
{
    // The alarm requests' own rule, so that the page and the alarm agree on what rings.
    switch (ringScreenFor(payload.isEmpty() ? std::nullopt : std::optional<QString>(payload))) {
    case RingScreen::Azan:
        return Screen::Azan;
    case RingScreen::Birthday:
        return Screen::Birthday;
    case RingScreen::Task:
        break;
    }
    return Screen::Task;
}

void AlarmListener::onRinging(const QList<RingingAlarm> &ringing)
{
    QSet<int> now;
    for (const RingingAlarm &a : ringing)
        now.insert(a.id);
    // Forgetting stopped alarms lets the same id count as new when it rings again.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (!now.contains(it.key()))
            it = m_shown.erase(it);
        else
            ++it;
    }
    Pass pass;
    for (const RingingAlarm &a : ringing) {
        if (m_shown.contains(a.id))
            continue;
        // Ring numbers start at 1, so the 0 that advance reads for a forgotten id never matches.
        // If id 5 waits as ring 2, stops and rings again as ring 3, the old entry no longer
        // matches and is dropped.
        const quint64 ring = m_nextRing++;
        m_shown.insert(a.id, ring);
        pass.pending.append({a, ring});
        emit alarmStarted(a.id);
    }
    if (pass.pending.isEmpty())
        return;
    m_passes.push_back(std::move(pass));
    advance(std::prev(m_passes.end()));
}

void AlarmListener::advance(std::list<Pass>::iterator pass)
{
    while (!pass->pending.isEmpty()) {
        const Entry entry = pass->pending.takeFirst();
        // An alarm that stopped while it waited for its turn gets no screen; one that stopped and rang again
        // already had its screen pushed by the later event.
        if (m_shown.value(entry.alarm.id) != entry.ring)
            continue;
        // The entry is already taken off the list, so an alarm skipped here isn't shown once the
        // presenter becomes ready.
        if (!m_presenterReady)
            continue;
        const int page = m_nextPage++;
        // Set before the signal, so that a root closing the page during the emit is still matched
        // by pageClosed. That call may erase this pass, hence the return right after the emit.
        pass->openPage = page;
        QVariantMap alarm = entry.alarm.details;
        alarm.insert(QStringLiteral("id"), entry.alarm.id);
        alarm.insert(QStringLiteral("payload"), entry.alarm.payload);
        emit pushRequested(page, screenFor(entry.alarm.payload), alarm);
        return;
    }
    m_passes.erase(pass);
}

void AlarmListener::pageClosed(int pageId)
{
    for (auto it = m_passes.begin(); it != m_passes.end(); ++it) {
        if (it->openPage == pageId) {
            // Cleared first, because advance may open no further page.
            it->openPage = -1;
            advance(it);
            return;
        }
    }
}

int AlarmListener::openPages() const
{
    int open = 0;
    for (const Pass &p : m_passes)
        open += p.openPage >= 0 ? 1 : 0;
    return open;
}

} // namespace vorela

#include "moc_alarm_listener.cpp"
