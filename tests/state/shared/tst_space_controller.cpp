/*
 * Checks how SpaceController takes its starting space from a LocalStore and how a selection
 * travels back into it. Each test opens a store in its own temporary directory and calls init()
 * before building the controller, because the starting space comes from what the store holds by
 * then.
 */
#include "data/local/local_store.h"
#include "state/shared/space_controller.h"

#include "json_support.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vorela;
using vorela::testing::parseJson;

class TestSpaceController : public QObject
{
    Q_OBJECT
private slots:
    void startsFromTheStore_data();
    void startsFromTheStore();
    void selectChangesFirstThenStores();
};

void TestSpaceController::startsFromTheStore_data()
{
    QTest::addColumn<QByteArray>("stored"); // JSON; empty: absent
    QTest::addColumn<QString>("space");
    QTest::newRow("study") << QByteArray(R"("study")") << "study";
    QTest::newRow("daily") << QByteArray(R"("daily")") << "daily";
    // The stored name must match exactly; a different case falls back to daily just as a wrong
    // type does.
    QTest::newRow("capitalised") << QByteArray(R"("Study")") << "daily";
    QTest::newRow("empty text") << QByteArray(R"("")") << "daily";
    QTest::newRow("absent") << QByteArray() << "daily";
    QTest::newRow("not a text") << QByteArray("1") << "daily";
}

void TestSpaceController::startsFromTheStore()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, space);
    QTemporaryDir dir;
    LocalStore store(dir.path());
    store.init();
    // An empty byte array leaves the key unset. The "empty text" row is two quote characters of
    // JSON, so it is not empty here and does get stored.
    if (!stored.isEmpty())
        store.set(storekeys::activeSpace, parseJson(stored));
    const SpaceController spaces(store);
    QCOMPARE(spaces.spaceName(), space);
}

void TestSpaceController::selectChangesFirstThenStores()
{
    QTemporaryDir dir;
    LocalStore store(dir.path());
    store.init();
    SpaceController spaces(store);
    QStringList seen;
    // The slot reads the store while the signal is being delivered, so the recorded text shows the
    // order: "study/unstored" means the space had changed but the write had not happened yet.
    connect(&spaces, &SpaceController::spaceChanged, this, [&] {
        seen << spaces.spaceName() + "/" + (store.get(storekeys::activeSpace).is_null() ? "unstored" : "stored");
    });

    spaces.select(Space::study);
    QCOMPARE(seen, QStringList{"study/unstored"});
    QCOMPARE(store.get(storekeys::activeSpace), Json("study"));
    QCOMPARE(spaces.shortLabel(), spaceShortLabel(Space::study));

    const qint64 size = store.meta().fileSize();
    // Selecting the space already in use, by value or by name, must neither signal nor grow the
    // store's file.
    spaces.select(Space::study);
    spaces.selectByName("study");
    QCOMPARE(seen.size(), 1);
    QCOMPARE(store.meta().fileSize(), size);

    // An unknown name selects daily, and "daily" is what gets stored, not the text passed in.
    spaces.selectByName("anything else");
    QCOMPARE(spaces.space(), Space::daily);
    QCOMPARE(store.get(storekeys::activeSpace), Json("daily"));
}

QTEST_GUILESS_MAIN(TestSpaceController)
#include "tst_space_controller.moc"
