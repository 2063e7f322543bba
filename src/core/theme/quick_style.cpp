#include "core/theme/quick_style.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>

namespace vorela::theme {

namespace {
Q_LOGGING_CATEGORY(lcStyle, "vorela.style")

// Where Qt 6.4 keeps an engine's shared tool tip (QQuickToolTipAttachedPrivate::instance).
constexpr const char *kSharedToolTip = "_q_QQuickToolTip";
} // namespace

void useProjectStyle()
{
    QQuickStyle::setStyle(QString::fromLatin1(kQuickStyle));
}

void useProjectToolTip(QQmlEngine *engine)
{
    if (!engine || engine->property(kSharedToolTip).value<QObject *>())
        return;
    // The module's own file, compiled ahead of time like every other (a text given here would be compiled at
    // each start). Loaded without waiting: at start-up the engine's loader thread is still busy with the first
    // screen's types, and the interface thread draws its first frame meanwhile.
    auto *component = new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/Vorela/style/ToolTip.qml")),
                                        QQmlComponent::Asynchronous, engine);
    const auto make = [engine, component] {
        component->deleteLater();
        // A tool tip shown before the file was in had Qt make its own, which stays.
        if (engine->property(kSharedToolTip).value<QObject *>())
            return;
        QObject *tip = component->isReady() ? component->create() : nullptr;
        if (!tip || !tip->inherits("QQuickToolTip")) {
            delete tip;
            qCWarning(lcStyle).noquote() << "the project's tool tip could not be made; Qt's own is used:"
                                         << component->errorString().trimmed();
            return;
        }
        tip->setParent(engine);
        engine->setProperty(kSharedToolTip, QVariant::fromValue(tip));
    };
    if (!component->isLoading()) {
        make();
        return;
    }
    // Made from the event loop, not where the loading ends: an engine being destroyed ends its loading as well,
    // and nothing may be made then (the call goes with the engine).
    QObject::connect(component, &QQmlComponent::statusChanged, engine, [engine, component, make] {
        if (!component->isLoading())
            QMetaObject::invokeMethod(engine, make, Qt::QueuedConnection);
    });
}

} // namespace vorela::theme
