#pragma once

// An alarm engine that records what the schedulers ask of it and passes every call on to a real engine, so a
// test can count the calls and still tick the real engine to see what rings.
#include "services/alarm/alarm_engine.h"

#include <QList>

#include <functional>

namespace vorela::testing {

class RecordingAlarmEngine final : public AlarmEngine
{
public:
    explicit RecordingAlarmEngine(AlarmEngine &inner) : m_inner(inner) {}

    void init() override
    {
        ++initCalls;
        m_inner.init();
    }
    void set(const AlarmRequest &request) override
    {
        sets.append(request);
        m_inner.set(request);
        if (afterSet)
            afterSet(request);
    }
    void stop(int id) override
    {
        stops.append(id);
        m_inner.stop(id);
    }
    void stopAll() override
    {
        ++stopAllCalls;
        m_inner.stopAll();
    }
    bool isRinging(int id) const override { return m_inner.isRinging(id); }
    RingingAlarms ringing() const override { return m_inner.ringing(); }

    void clear()
    {
        sets.clear();
        stops.clear();
    }

    int initCalls = 0;
    int stopAllCalls = 0;
    QList<AlarmRequest> sets;
    QList<int> stops;
    // Runs after each set has reached the inner engine: lets a test call back into a scheduler mid-run.
    std::function<void(const AlarmRequest &)> afterSet;

private:
    AlarmEngine &m_inner;
};

} // namespace vorela::testing
