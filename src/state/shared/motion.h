#pragma once

// The desktop's wish for less motion, for QML: `Motion.reduced` true means animations jump to their end.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vorela {

class MotionPreference;

class Motion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool reduced READ reduced NOTIFY reducedChanged FINAL)

public:
    // Follows the process-wide desktop preference.
    explicit Motion(QObject *parent = nullptr);
    bool reduced() const;

signals:
    void reducedChanged();

private:
    MotionPreference &m_preference;
};

} // namespace vorela
