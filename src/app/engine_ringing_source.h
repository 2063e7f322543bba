#pragma once

#include "app/ringing_source.h"

namespace vorela {

class AlarmEngine;
class RingingAlarms;

// Hands the alarm engine's ringing set to the application root in the root's own terms.
class EngineRingingSource : public RingingSource
{
    Q_OBJECT
public:
    explicit EngineRingingSource(AlarmEngine &engine, QObject *parent = nullptr);

    static QList<RingingAlarm> convert(const RingingAlarms &ringing);
};

} // namespace vorela
