#include "state/shared/remote_config_controller.h"

#include "core/startup_phase.h"
#include "data/repositories/content_repository.h"

#include <QDebug>
#include <QTimer>

namespace vorela {

RemoteConfigController::RemoteConfigController(ContentRepository &content, QObject *parent)
    : QObject(parent), m_content(content)
{
    try {
        m_config = m_content.cachedConfig();
    } catch (const std::exception &e) {
        qWarning().noquote() << "The cached remote settings cannot be read:" << e.what();
    }
    // From the event loop, and not before the start-up's first frame is up.
    QTimer::singleShot(0, this, [this] { StartupPhase::instance().whenSettled(this, [this] { refresh(); }); });
}

QFuture<void> RemoteConfigController::refresh()
{
    return m_content.fetchConfig().then(this, [this](QFuture<RemoteConfig> answer) {
        try {
            RemoteConfig next = answer.result();
            if (next == m_config)
                return;
            m_config = std::move(next);
        } catch (...) {
            return; // offline, refused or malformed: the cached copy stays in force
        }
        emit configChanged();
    });
}

} // namespace vorela

#include "moc_remote_config_controller.cpp"
