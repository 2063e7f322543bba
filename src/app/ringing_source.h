#pragma once

// What the application root needs of the alarm engine: each time an alarm starts or stops ringing, the complete
// set of alarms ringing at that moment. The engine (or an adapter over it) derives from RingingSource and
// emits `ringingChanged`.

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace vorela {

struct RingingAlarm
{
    int id = 0;
    QString payload;     // the alarm's compact JSON payload, empty when it has none
    QVariantMap details; // whatever the ring screen shows (title, body, ...), passed through untouched
};

class RingingSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void ringingChanged(const QList<vorela::RingingAlarm> &ringing);
};

} // namespace vorela

Q_DECLARE_METATYPE(vorela::RingingAlarm)
