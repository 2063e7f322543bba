// What the start-up readies ahead for the first screen: the fonts it makes while it waits are the ones the shell's
// first frame draws in, no more and no fewer; the first screen's files load without the application engine's
// file selector; and what the shell makes by address in its first frame is in before it is made.

#include "app/first_screen_ahead.h"
#include "data/local/local_store.h"

#include "app_window_rig.h"
#include "screen_rig.h"

#include <QFont>
#include <QMutex>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using namespace vorela::testing;

namespace {

QString describe(const QString &family, int pixelSize, int weight)
{
    return QStringLiteral("%1 %2px %3").arg(family).arg(pixelSize).arg(weight);
}

void collectFonts(const QQuickItem *item, QStringList &out)
{
    if (!item->isVisible())
        return;
    const QMetaObject *meta = item->metaObject();
    if (meta->indexOfProperty("text") >= 0 && meta->indexOfProperty("font") >= 0
        && !item->property("text").toString().isEmpty()) {
        const QFont font = item->property("font").value<QFont>();
        const QString use = describe(font.family(), font.pixelSize(), font.weight());
        if (!out.contains(use))
            out.append(use);
    }
    for (const QQuickItem *child : item->childItems())
        collectFonts(child, out);
}

// Notes each QML file the engine starts to load, on whichever thread it does so.
class StartedFiles : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl &url, DataType type) override
    {
        if (type == QmlFile) {
            const QMutexLocker lock(&m_mutex);
            m_files.append(url.toString());
        }
        return url;
    }
    QStringList files() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_files;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_files;
};

} // namespace

class TestFirstScreenAhead : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { prepareQuickTests(); }

    // A size or weight added to the shell's first frame and not made ahead would be made in that frame; one made
    // ahead and no longer shown would only delay it.
    void theShellsFontsAreTheOnesMadeAhead()
    {
        AppWindowRig app(QDateTime(QDate(2025, 10, 15), QTime(9, 0)), "dark", QSize(1280, 800));
        QVERIFY(app.window);
        QTRY_VERIFY(!app.findShown(QStringLiteral("mainShell")).isEmpty());
        QTRY_VERIFY(!app.findShown(QStringLiteral("emptyDay")).isEmpty());
        QStringList shown;
        collectFonts(app.window->contentItem(), shown);
        QStringList ahead;
        for (const FirstScreenAhead::FontUse &use : FirstScreenAhead::fontsOf(FirstScreenAhead::Screen::Shell))
            ahead.append(describe(QString::fromLatin1(use.family), use.pixelSize, use.weight));
        shown.sort();
        ahead.sort();
        QCOMPARE(shown, ahead);
    }

    // The application engine adds its file selector as it loads the root; it would then look for "+name" variant
    // folders beside every file the first screen and the tabs load.
    void theFirstScreenLoadsWithoutTheFileSelector()
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.loadData("import QtQml\nQtObject {}");
        QCOMPARE(engine.rootObjects().size(), 1);
        QVERIFY(!engine.urlInterceptors().isEmpty());
        FirstScreenAhead first(engine, nullptr, FirstScreenAhead::Screen::SignIn);
        QVERIFY(engine.urlInterceptors().isEmpty());
        // What it loads still comes in.
        QQmlComponent login(&engine, QUrl(QStringLiteral("qrc:/Vorela/features/auth/LoginScreen.qml")));
        QVERIFY2(login.isReady(), qPrintable(login.errorString()));
    }

    // The today list makes each task's tile by address as its row comes. Had the tile's files not come ahead, the
    // interface thread would wait there while the loader thread loaded them, in the shell's first frame. Without
    // task rows to show, nothing of the tile is loaded.
    void theTaskTileIsInBeforeTheShellMakesOne_data()
    {
        QTest::addColumn<bool>("taskStored");
        QTest::newRow("a task stored") << true;
        QTest::newRow("no task") << false;
    }
    void theTaskTileIsInBeforeTheShellMakesOne()
    {
        QFETCH(bool, taskStored);
        QTemporaryDir folder;
        LocalStore store(folder.path());
        store.init();
        if (taskStored)
            store.saveRecord(RecordBox::Tasks, QStringLiteral("t1"), Json{{"id", "t1"}, {"title", "x"}});
        const bool taskRows = FirstScreenAhead::likelyTaskRows(store);
        QCOMPARE(taskRows, taskStored);
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        FirstScreenAhead first(engine, nullptr, FirstScreenAhead::Screen::Shell, taskRows);
        QTRY_VERIFY_WITH_TIMEOUT(first.typesLoaded(), 20000);
        StartedFiles started; // added while the engine loads nothing
        engine.addUrlInterceptor(&started);
        QQmlComponent tile(&engine, QUrl(QStringLiteral("qrc:/Vorela/features/task/TaskTile.qml")));
        const QStringList loadedThen = started.files();
        engine.removeUrlInterceptor(&started);
        QVERIFY2(tile.isReady(), qPrintable(tile.errorString()));
        if (taskRows)
            QVERIFY2(loadedThen.isEmpty(), qPrintable(QStringLiteral("loaded at the tile: ") + loadedThen.join(QStringLiteral(", "))));
        else
            QVERIFY(loadedThen.contains(QStringLiteral("qrc:/Vorela/features/task/TaskTile.qml")));
    }
};

QTEST_MAIN(TestFirstScreenAhead)
#include "tst_first_screen_ahead.moc"
