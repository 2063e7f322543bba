/*
 * Checks that QML code can import the module and read stages through its TreeStages object, by
 * building a small object whose properties hold the lookup results and comparing them in C++.
 */
#include "services/tree/tree_stage.h"
#include "services/tree/tree_stages_object.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>

// Links in the statically built QML plugin, which the import in the component below relies on.
Q_IMPORT_QML_PLUGIN(VorelaPlugin)

class TestTreeStagesObject : public QObject
{
    Q_OBJECT
private slots:
    // What a screen reads in QML: the stage of a percentage and the one after it.
    void fromQml()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // Here both lookups take a percentage: 55 falls in the stage from 50, so the next minimum
        // is 70. Past the last stage QML gets an object without keys.
        component.setData("import QtQml\nimport Vorela\nQtObject {\n"
                          "  property string name: TreeStages.of(30).name\n"
                          "  property string emoji: TreeStages.of(95).emoji\n"
                          "  property real nextMin: TreeStages.after(55).minPercent\n"
                          "  property bool lastHasNone: Object.keys(TreeStages.after(100)).length === 0\n"
                          "}",
                          QUrl());
        // Declared after the engine, so it is destroyed before it.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("name").toString(), vorela::TreeStage::stages()[2].name);
        QCOMPARE(object->property("emoji").toString(), QStringLiteral("🍒"));
        QCOMPARE(object->property("nextMin").toDouble(), 70.0);
        QVERIFY(object->property("lastHasNone").toBool());
    }
};

QTEST_GUILESS_MAIN(TestTreeStagesObject)
#include "tst_tree_stages_object.moc"
