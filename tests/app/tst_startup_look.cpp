// The start-up chooses the style, lets its QML engine load the interface's types ahead and loads the fonts while
// that goes on. A process of its own: the look is applied once per process, and here nothing applied it before.

#include "core/theme/fonts.h"
#include "core/theme/quick_style.h"
#include "core/theme/shipped_look.h"

#include <QFontDatabase>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace vorela;

class TestStartupLook : public QObject
{
    Q_OBJECT
private slots:
    // An engine that resolved the controls' imports (the style's plugins, its theme) before the fonts were there
    // makes a window drawn in the shipped look all the same: the style chosen, and every text in the bundled font.
    void anEngineThatLoadedBeforeTheFontsDrawsInTheShippedLook()
    {
        QVERIFY(!theme::lookInUse().isShipped());
        std::unique_ptr<QQmlEngine> engine;
        std::unique_ptr<QQmlComponent> component;
        QString styleWhileLoading;
        bool fontsWhileLoading = true;
        theme::applyShippedLook([&] {
            // Nothing here resolves a font: the database is only asked which families it holds.
            styleWhileLoading = QQuickStyle::name();
            fontsWhileLoading = QFontDatabase::families().contains(QLatin1String(fonts::text));
            engine = std::make_unique<QQmlEngine>();
            component = std::make_unique<QQmlComponent>(engine.get());
            // Compiled at once, imports and all: the types are complete before the first font is added.
            component->setData(R"(
                import QtQuick
                import QtQuick.Controls
                ApplicationWindow {
                    width: 400; height: 300; visible: true
                    Column {
                        Label { text: "سه‌شنبه" }
                        Button { text: "ذخیره" }
                        TextField { text: "۱۴۰۵" }
                    }
                })",
                               QUrl(QStringLiteral("qrc:/startup_look.qml")));
        });
        QCOMPARE(styleWhileLoading, QLatin1String(theme::kQuickStyle));
        QVERIFY(!fontsWhileLoading);
        QVERIFY2(component && component->isReady(), qPrintable(component ? component->errorString() : QString()));

        const theme::LookInUse after = theme::lookInUse();
        QVERIFY2(after.isShipped(), qPrintable(after.describe()));
        std::unique_ptr<QObject> root(component->create());
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(theme::familiesShown(window), QStringList{QLatin1String(fonts::text)});
    }
};

QTEST_MAIN(TestStartupLook)
#include "tst_startup_look.moc"
