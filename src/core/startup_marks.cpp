#include "core/startup_marks.h"

#include <QAbstractEventDispatcher>
#include <QQuickWindow>
#include <QThread>

#include <memory>

#include <cstdio>

namespace vorela {

void watchStartupMarks(QQuickWindow *window)
{
    if (!window || !qEnvironmentVariableIsSet("VORELA_STARTUP_MARKS"))
        return;
    auto framed = std::make_shared<bool>(false);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [framed] {
            if (*framed)
                return;
            *framed = true;
            std::fprintf(stderr, "vorela-mark first-frame\n");
            std::fflush(stderr);
            QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
            auto idle = std::make_shared<QMetaObject::Connection>();
            *idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [idle] {
                QObject::disconnect(*idle);
                std::fprintf(stderr, "vorela-mark idle\n");
                std::fflush(stderr);
            });
        },
        Qt::QueuedConnection);
}

} // namespace vorela
