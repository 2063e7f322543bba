/*
 * Passes on each ringing change of the alarm engine as this object's own signal, with the alarms
 * converted to plain items.
 */
#include "app/engine_ringing_source.h"

#include "services/alarm/alarm_engine.h"

namespace vorela {

EngineRingingSource::EngineRingingSource(AlarmEngine &engine, QObject *parent) : RingingSource(parent)
{
    // With this object as the context, the connection ends when either side is destroyed.
    connect(&engine, &AlarmEngine::ringingChanged, this,
            [this](const RingingAlarms &ringing) { emit ringingChanged(convert(ringing)); });
}

QList<RingingAlarm> EngineRingingSource::convert(const RingingAlarms &ringing)
{
    QList<RingingAlarm> out;
    out.reserve(ringing.size());
    for (const AlarmRequest &alarm : ringing.alarms()) {
        RingingAlarm item;
        item.id = alarm.id;
        // An alarm without a payload and one with an empty payload look the same to the receiver.
        item.payload = alarm.payload.value_or(QString());
        item.details = QVariantMap{{QStringLiteral("title"), alarm.notice.title},
                                   {QStringLiteral("body"), alarm.notice.body},
                                   {QStringLiteral("at"), alarm.at}};
        out.append(item);
    }
    return out;
}

} // namespace vorela

#include "moc_engine_ringing_source.cpp"
