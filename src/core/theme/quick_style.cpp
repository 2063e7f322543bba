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
    // each start).
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Vorela/style/ToolTip.qml")));
    QObject *tip = component.isReady() ? component.create() : nullptr;
    if (!tip || !tip->inherits("QQuickToolTip")) {
        delete tip;
        qCWarning(lcStyle).noquote() << "the project's tool tip could not be made; Qt's own is used:"
                                     << component.errorString().trimmed();
        return;
    }
    tip->setParent(engine);
    engine->setProperty(kSharedToolTip, QVariant::fromValue(tip));
}

} // namespace vorela::theme
