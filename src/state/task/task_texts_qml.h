#pragma once

// The task screens' words (task_texts.h) for QML: TaskTexts.<name>.

#include "core/utils/dates.h"
#include "state/task/task_texts.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vorela {

#define VORELA_TASK_TEXT_PROPERTY(name, text)                                                                  \
    Q_PROPERTY(QString name READ name CONSTANT)                                                                \
public:                                                                                                        \
    QString name() const { return QString::fromUtf8(text); }                                                   \
                                                                                                               \
private:

class TaskTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VORELA_TASK_TEXTS(VORELA_TASK_TEXT_PROPERTY)

public:
    using QObject::QObject;

    // A tick box's spoken name, "Step 2 of 3": its place in the checklist, in Persian digits.
    Q_INVOKABLE QString tickLabel(int place, int count) const
    {
        return tickName() + toPersianDigits(QString::number(place)) + tickOf()
               + toPersianDigits(QString::number(count));
    }
};

#undef VORELA_TASK_TEXT_PROPERTY

} // namespace vorela
