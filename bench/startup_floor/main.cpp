// The floor of bench/startup: a bare window in the shipped look (QApplication, right to left, the bundled fonts
// and the project's Quick Controls style, one ApplicationWindow of the app's size) and nothing else. It is a
// program of its own, not a mode of the bench: a floor that carried the core's code, its relocations and the
// libraries it links (Qt Network, D-Bus, ICU) would be resident with them and flatter every figure above it.

#include "core/startup_marks.h"
#include "core/theme/shipped_look.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

int main(int argc, char **argv)
{
    vorela::startupMark("main");
    QApplication app(argc, argv);
    app.setLayoutDirection(Qt::RightToLeft);
    vorela::theme::applyShippedLook();
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        ApplicationWindow {
            width: 1280; height: 800; visible: true; title: "floor"
            Label { anchors.centerIn: parent; text: "ورود" }
        }
    )");
    if (engine.rootObjects().isEmpty())
        return 1;
    vorela::startupMark("qml");
    vorela::watchStartupMarks(qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst()));
    return app.exec();
}
