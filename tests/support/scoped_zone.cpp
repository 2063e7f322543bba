#include "scoped_zone.h"

#include <QtGlobal>
#include <ctime>

namespace vorela::testing {

ScopedTimeZone::ScopedTimeZone(const QByteArray &zone)
    : m_previous(qgetenv("TZ")), m_hadPrevious(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_hadPrevious)
        qputenv("TZ", m_previous);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace vorela::testing
