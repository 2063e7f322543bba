/*
 * Checks the catalog tree held by CatalogState and the CatalogController that keeps it up to date.
 * The state tests build item lists in memory and compare ids, covering child order, the view of
 * one space, search and the path above an item. The last test runs the controller against a local
 * HTTP server and a store with a cached catalog: the cache is shown first, a good answer replaces
 * it, and bad answers leave the state as it was.
 */
#include "data/repositories/content_repository.h"
#include "state/task/catalog_controller.h"

#include "client_rig.h"
#include "future_wait.h"
#include "test_http_server.h"

#include <QtTest>

using namespace vorela;
using vorela::test::ClientRig;
using vorela::test::resultOf;
using vorela::test::TestHttpServer;

namespace {

// A parent of std::nullopt makes a top-level node. The defaults give order 0, the daily space and
// no keywords, so calls spell out just what a case depends on.
CatalogItem node(const QString &id, std::optional<QString> parent, const QString &title, int order = 0,
                 Space space = Space::daily, const QString &keywords = {})
{
    return CatalogItem{id, std::move(parent), title, keywords, order, space};
}

// Keeps the order of the items, so comparing the result checks the sorting as well as the
// membership.
QStringList idsOf(const QList<CatalogItem> &items)
{
    QStringList ids;
    for (const CatalogItem &item : items)
        ids << item.id;
    return ids;
}

// Two spaces: daily "sport" > "walk", "run"; "home" > "cook"; study "math" > "test", and a study group whose only
// child is a daily node.
CatalogState sample()
{
    // "run" is listed before "walk" but has the higher order, so a result in listing order would
    // fail the children check.
    return CatalogState({node("sport", std::nullopt, "ورزش", 1), node("run", "sport", "دویدن", 2),
                         node("walk", "sport", "پیاده‌روی", 1, Space::daily, "قدم زدن"),
                         node("home", std::nullopt, "خانه", 0), node("cook", "home", "آشپزی کردن", 0),
                         node("math", std::nullopt, "ریاضی", 0, Space::study),
                         node("test", "math", "تست‌زنی", 0, Space::study, "تمرین کنکور"),
                         node("mixed", std::nullopt, "گروه", 3, Space::study), node("odd", "mixed", "کار", 0)});
}

} // namespace

class TestCatalogController : public QObject
{
    Q_OBJECT
private slots:
    void groupsAndChildren();
    void search_data();
    void search();
    void pathsEndOnCycles_data();
    void pathsEndOnCycles();
    void refreshReplacesOrKeeps();
};

void TestCatalogController::groupsAndChildren()
{
    const CatalogState state = sample();
    // Asking for the children of std::nullopt gives the top level. "home" and "math" both have
    // order 0 and come out in listing order, followed by "sport" with 1 and "mixed" with 3.
    QCOMPARE(idsOf(state.childrenOf(std::nullopt)), (QStringList{"home", "math", "sport", "mixed"}));
    QCOMPARE(idsOf(state.childrenOf(QStringLiteral("sport"))), (QStringList{"walk", "run"}));
    QVERIFY(state.childrenOf(QStringLiteral("walk")).isEmpty());
    // The first item is "sport", which has children; the second is "run", which has none.
    QVERIFY(state.isGroup(state.items().first()));
    QVERIFY(!state.isGroup(state.items().at(1)));

    const CatalogState study = state.forSpace(Space::study);
    // items() keeps the listing order, unlike childrenOf(), and the daily node "odd" is gone
    // although its parent stays.
    QCOMPARE(idsOf(study.items()), (QStringList{"math", "test", "mixed"}));
    QVERIFY(!study.isGroup(study.items().last())); // its only child is a daily node

    const CatalogState empty;
    QVERIFY(empty.childrenOf(std::nullopt).isEmpty());
    QVERIFY(empty.search(QStringLiteral("ورزش")).isEmpty());
}

void TestCatalogController::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("a title") << "دویدن" << QStringList{"run"};
    QTest::newRow("keywords") << "قدم" << QStringList{"walk"};
    // The title has a zero-width non-joiner where the query has a space. Both are skipped, so the
    // remaining letters agree.
    QTest::newRow("space and joiner ignored") << "پیاده روی" << QStringList{"walk"};
    QTest::newRow("joiner missing in the query") << "تستزنی" << QStringList{"test"};
    QTest::newRow("Arabic yeh and kaf") << "آشپزي كردن" << QStringList{"cook"};
    // This is the title of "sport", which has children, so the one node that would match is left
    // out.
    QTest::newRow("groups never match") << "ورزش" << QStringList();
    // Nothing is left of this query once spaces and joiners are dropped, and that must give no
    // results rather than the whole catalog.
    QTest::newRow("blank") << " \u200C " << QStringList();
}

void TestCatalogController::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, ids);
    QCOMPARE(idsOf(sample().search(query)), ids);
}

void TestCatalogController::pathsEndOnCycles_data()
{
    QTest::addColumn<QList<CatalogItem>>("items");
    // The expected path lists the titles of the ancestors from the top down, without the node
    // itself.
    QTest::addColumn<QString>("path");
    // Paths of the first node listed.
    QTest::newRow("two levels") << QList<CatalogItem>{node("s", "p", "S"), node("p", "g", "پیاده‌روی"),
                                                      node("g", std::nullopt, "ورزش")}
                                << "ورزش › پیاده‌روی";
    QTest::newRow("top level") << QList<CatalogItem>{node("a", std::nullopt, "A")} << "";
    QTest::newRow("unknown parent") << QList<CatalogItem>{node("a", "nobody", "A")} << "";
    QTest::newRow("own parent") << QList<CatalogItem>{node("a", "a", "A")} << "";
    // From "a" the walk adds B, then meets "a" again and stops, so the starting node does not
    // appear in its own path.
    QTest::newRow("two-node cycle") << QList<CatalogItem>{node("a", "b", "A"), node("b", "a", "B")} << "B";
    // The loop lies above the start: "a" leads to B, then C, and C's parent "b" was already
    // visited.
    QTest::newRow("cycle above") << QList<CatalogItem>{node("a", "b", "A"), node("b", "c", "B"), node("c", "b", "C")}
                                 << "C › B";
    QList<CatalogItem> chain{node("n0", std::nullopt, "0")};
    for (int i = 1; i <= 100; ++i)
        chain << node(QStringLiteral("n%1").arg(i), QStringLiteral("n%1").arg(i - 1), QString::number(i));
    // The test asks for the path of the first item, so n100 has to lead the list.
    std::reverse(chain.begin(), chain.end()); // the deepest node first
    QStringList deepest;
    // n100 has the ancestors n99 down to n0. Keeping the nearest 64 leaves 36 to 99, since 99 - 64
    // + 1 = 36.
    for (int i = 36; i < 100; ++i)
        deepest << QString::number(i);
    QTest::newRow("deeper than 64") << chain << deepest.join(" › ");
}

// The service's parent links are not trusted to form a tree: the walk always ends.
void TestCatalogController::pathsEndOnCycles()
{
    QFETCH(QList<CatalogItem>, items);
    QFETCH(QString, path);
    const CatalogState state(items);
    QCOMPARE(state.pathOf(items.first()), path);
}

void TestCatalogController::refreshReplacesOrKeeps()
{
    TestHttpServer server;
    QByteArray answer = R"([{"id":"x","parentId":null,"title":"تازه","keywords":"","sortOrder":0,"space":"daily"}])";
    int status = 200;
    // The handler captures the status and the answer by reference, so assigning to them changes
    // the next reply.
    server.setHandler([&](const auto &, const auto &exchange) { exchange->reply(status, answer); });
    ClientRig rig(server.origin());
    // The cache has to be filled before the controller is built, as its first state is read from
    // there. This item has no parentId and no keywords and is still accepted.
    rig.store.set("catalog", Json::parse(R"([{"id":"c","title":"قبلی","sortOrder":0,"space":"study"}])"));
    ContentRepository content(rig.api, rig.store);
    CatalogController controller(content);
    QSignalSpy changed(&controller, &CatalogController::stateChanged);
    QCOMPARE(idsOf(controller.state().items()), QStringList{"c"});
    QVERIFY(changed.wait()); // the first refresh runs by itself
    QCOMPARE(idsOf(controller.state().items()), QStringList{"x"});

    // The first body is not a list; the second is a list, but its item has a number for an id and
    // lacks the other fields.
    for (const QByteArray &bad : {QByteArray(R"({"not":"a list"})"), QByteArray("[{\"id\":1}]")}) {
        answer = bad;
        resultOf(controller.refresh());
        QCOMPARE(idsOf(controller.state().items()), QStringList{"x"});
    }
    status = 500;
    resultOf(controller.refresh());
    QCOMPARE(idsOf(controller.state().items()), QStringList{"x"});
    // The one signal is that of the first refresh; the two malformed bodies and the 500 added
    // none.
    QCOMPARE(changed.size(), 1);
}

QTEST_GUILESS_MAIN(TestCatalogController)
#include "tst_catalog_controller.moc"
