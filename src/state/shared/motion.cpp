/*
 * Hands QML the shared motion preference: reads go straight to it, and its change signal is
 * relayed as this object's own.
 */
#include "state/shared/motion.h"

#include "services/motion/motion_preference.h"

namespace vorela {

Motion::Motion(QObject *parent) : QObject(parent), m_preference(MotionPreference::desktop())
{
    connect(&m_preference, &MotionPreference::reducedChanged, this, &Motion::reducedChanged);
}

bool Motion::reduced() const
{
    return m_preference.reduced();
}

} // namespace vorela

#include "moc_motion.cpp"
