// The catalog picker walked and searched: levels and the breadcrumb, back requests, the space's own view, and
// matching that ignores spaces and zero-width non-joiners and reads Arabic yeh and kaf as the Persian letters.
#include "data/repositories/content_repository.h"
#include "state/task/catalog_picker_model.h"
#include "state/task/task_texts.h"

#include "client_rig.h"
#include "test_http_server.h"

#include <QtTest>

using namespace vorela;
using vorela::test::ClientRig;
using vorela::test::TestHttpServer;

namespace {

// A null parent leaves parentId unset, which puts the node on the top level.
CatalogItem node(const char *id, const char *parent, const QString &title, int order, Space space = Space::daily,
                 const QString &keywords = QString())
{
    CatalogItem item;
    item.id = QString::fromLatin1(id);
    if (parent)
        item.parentId = QString::fromLatin1(parent);
    item.title = title;
    item.sortOrder = order;
    item.space = space;
    item.keywords = keywords;
    return item;
}

// Children may come before their parents and siblings are out of order: "kitchen-dishes" is first
// although "kitchen" is its parent and "kitchen-cook" sorts before it. The model therefore has to
// resolve links and sort by itself.
std::vector<CatalogItem> catalog()
{
    return {
        node("kitchen-dishes", "kitchen", QStringLiteral("شستن ظرف‌ها"), 2, Space::daily, QStringLiteral("آشپزخانه")),
        node("home", nullptr, QStringLiteral("کارهای خانه"), 1),
        node("kitchen", "home", QStringLiteral("آشپزخانه"), 1),
        node("kitchen-cook", "kitchen", QStringLiteral("پختن غذا"), 1),
        node("sport", nullptr, QStringLiteral("ورزش"), 0),
        node("walk", "sport", QStringLiteral("پیاده‌روی"), 0, Space::daily, QStringLiteral("قدم زدن")),
        node("yoga", "sport", QStringLiteral("یوگای صبح"), 1),
        node("math", nullptr, QStringLiteral("ریاضی"), 0, Space::study),
        node("math-test", "math", QStringLiteral("تست ریاضی"), 0, Space::study),
        node("study-in-daily", "home", QStringLiteral("مرور درس"), 3, Space::study), // its parent is daily
    };
}

// Reads whatever the model shows at the moment, be it the open level or the search results, in row
// order.
QStringList titles(const CatalogPickerModel &model)
{
    QStringList out;
    for (const CatalogItem &item : model.rows())
        out << item.title;
    return out;
}

} // namespace

// Most tests feed the model directly through setItems() and then drive it as a page would, with
// activate(), back() and setQuery(). The last one connects it to a real controller and a local
// server to see a refresh arrive while a group is open.
class TestCatalogPickerModel : public QObject
{
    Q_OBJECT
private slots:
    void walkDownAndBack()
    {
        CatalogPickerModel model;
        model.setItems(catalog());
        // No space was set, and the daily top level is shown: "sport" with order 0 before "home"
        // with 1, and without the study group "math".
        QCOMPARE(titles(model), (QStringList{"ورزش", "کارهای خانه"}));
        QCOMPARE(model.title(), VORELA_TT(catalogTitle));
        QVERIFY(model.breadcrumb().isEmpty());
        // An empty map tells the caller that nothing was picked and a level was opened instead.
        // Row 1 is "home"; row 0 below it is "kitchen", since the study item under "home" is not
        // shown.
        QVERIFY(model.activate(1).isEmpty()); // a group opens
        QVERIFY(model.activate(0).isEmpty());
        QCOMPARE(model.title(), QStringLiteral("آشپزخانه"));
        QCOMPARE(model.breadcrumb(), QStringLiteral("کارهای خانه › آشپزخانه"));
        QCOMPARE(titles(model), (QStringList{"پختن غذا", "شستن ظرف‌ها"})); // by sort order
        // A leaf returns its id and title and leaves the level as it is, so the next back() still
        // starts from the kitchen.
        QCOMPARE(model.activate(1), (QVariantMap{{"id", "kitchen-dishes"}, {"title", "شستن ظرف‌ها"}}));

        // back() returns true when it went up a level. From two levels down it succeeds twice, and
        // the third call returns false with the depth at 0.
        QVERIFY(model.back());
        QCOMPARE(titles(model), QStringList{"آشپزخانه"});
        QVERIFY(model.back());
        QCOMPARE(model.depth(), 0);
        QVERIFY(!model.back()); // the page may close now
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("notice");
        // The two rows expected here are the open kitchen level, which stays in place because
        // spaces alone do not start a search.
        QTest::newRow("spaces only: not a search") << "   " << QStringList{"پختن غذا", "شستن ظرف‌ها"} << "";
        // Unlike a space, this character does start a search, but it leaves nothing to match, so
        // the no-match notice appears instead of the open level.
        QTest::newRow("a zero-width non-joiner only: finds nothing") << "\u200c" << QStringList{} << VORELA_TT(catalogNoMatch);
        QTest::newRow("without the non-joiner") << "ظرفها" << QStringList{"شستن ظرف‌ها"} << "";
        QTest::newRow("with spaces") << "پیاده روی" << QStringList{"پیاده‌روی"} << "";
        QTest::newRow("Arabic yeh") << "يوگا" << QStringList{"یوگای صبح"} << "";
        QTest::newRow("by keyword") << "قدم" << QStringList{"پیاده‌روی"} << "";
        // The query equals the title of "kitchen", but that is a group. The dishes item is found
        // through its keyword.
        QTest::newRow("a group's title matches only its suggestions")
            << "آشپزخانه" << QStringList{"شستن ظرف‌ها"} << "";
        QTest::newRow("nothing") << "کتاب" << QStringList{} << VORELA_TT(catalogNoMatch);
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QFETCH(QString, notice);
        CatalogPickerModel model;
        model.setItems(catalog());
        // The search starts from inside a group, yet several rows expect items below "sport". This
        // shows that a search covers the whole space and not just the open level.
        model.activate(1);
        model.activate(0); // inside home › kitchen
        model.setQuery(query);
        QCOMPARE(titles(model), expected);
        QCOMPARE(model.emptyText(), notice);
        QCOMPARE(model.title(), QStringLiteral("آشپزخانه")); // the group's title stays
        // Without a search the kitchen level has a breadcrumb and back() leads up from it, so
        // these checks hold just while one is running.
        if (model.searching()) {
            QVERIFY(model.breadcrumb().isEmpty());
            // The model is still two levels down, but during a search back() returns false and
            // does not change the level.
            QVERIFY(!model.back()); // searching: the page may close
            if (!expected.isEmpty())
                QVERIFY(!model.activate(0).isEmpty()); // results are never groups
        }
        // Clearing the query brings back the level that was open before the search.
        model.setQuery(QString());
        QCOMPARE(titles(model), (QStringList{"پختن غذا", "شستن ظرف‌ها"}));
    }

    void pathOfASearchResult()
    {
        CatalogPickerModel model;
        model.setItems(catalog());
        model.setQuery(QStringLiteral("ظرف"));
        // The path names the groups above the result, outermost first, and leaves out the result's
        // own title.
        QCOMPARE(model.data(model.index(0), CatalogPickerModel::PathRole).toString(),
                 QStringLiteral("کارهای خانه › آشپزخانه"));
        // Parent links that loop end the walk.
        std::vector<CatalogItem> loop{node("a", "b", "الف", 0), node("b", "a", "ب", 0), node("c", "a", "ج", 0)};
        // From "c" the walk goes to "a", then "b", whose parent "a" was already visited. Read from
        // the top, that gives b's title and then a's. No node here is on the top level, so the
        // search is what makes "c" reachable.
        model.setItems(loop);
        model.setQuery(QStringLiteral("ج"));
        QCOMPARE(titles(model), QStringList{"ج"});
        QCOMPARE(model.data(model.index(0), CatalogPickerModel::PathRole).toString(), QStringLiteral("ب › الف"));
    }

    void eachSpaceHasItsOwnCatalog()
    {
        CatalogPickerModel model;
        model.setSpace("study");
        // With no items at all the notice says that the catalog is missing, not that a search
        // found nothing.
        QCOMPARE(model.emptyText(), VORELA_TT(catalogMissing)); // nothing received yet
        model.setItems(catalog());
        // The study item under the daily "home" is not moved up to the top level when its parent
        // is filtered out; the search below still finds it.
        QCOMPARE(titles(model), QStringList{"ریاضی"});
        model.setQuery(QStringLiteral("مرور"));
        QCOMPARE(titles(model), QStringList{"مرور درس"}); // its daily parent is no group here
        // The daily parent is not part of the study view, so the path is empty rather than naming
        // a group the user cannot open.
        QCOMPARE(model.data(model.index(0), CatalogPickerModel::PathRole).toString(), QString());
        model.setQuery(QString());
        // A catalog that has items for the other space alone counts as missing for this one.
        model.setItems({node("x", nullptr, QStringLiteral("فقط روزانه"), 0)});
        QCOMPARE(model.emptyText(), VORELA_TT(catalogMissing));
    }

    // The picker shows the cached catalog at once, asks for a refresh when it starts, and takes the answer in
    // while open, keeping the group it is in.
    void followsTheController()
    {
        TestHttpServer server;
        QByteArray answer = R"([{"id":"g","parentId":null,"title":"گروه","keywords":"","sortOrder":0,"space":"daily"},
            {"id":"a","parentId":"g","title":"کار اول","keywords":"","sortOrder":0,"space":"daily"}])";
        // The answer is captured by reference, so the text assigned further down is served to the
        // next request.
        server.setHandler([&](const auto &, const auto &exchange) { exchange->reply(200, answer); });
        ClientRig rig(server.origin());
        // The cache holds just the group, so an item count of 2 shows that the first refresh has
        // been taken in.
        rig.store.set("catalog", Json::parse(R"([{"id":"g","title":"گروه","sortOrder":0,"space":"daily"}])"));
        ContentRepository content(rig.api, rig.store);
        CatalogController controller(content);
        QTRY_COMPARE(server.requests.size(), 1); // the controller's own first refresh
        QTRY_COMPARE(controller.state().items().size(), 2);
        // Both waits above must come before this change. Otherwise the first refresh could already
        // bring the third item, and its arrival would no longer prove that the picker asked again.
        answer = R"([{"id":"g","parentId":null,"title":"گروه","keywords":"","sortOrder":0,"space":"daily"},
            {"id":"a","parentId":"g","title":"کار اول","keywords":"","sortOrder":0,"space":"daily"},
            {"id":"b","parentId":"g","title":"کار دوم","keywords":"","sortOrder":1,"space":"daily"}])";

        // Declared after the controller it points to, so it is destroyed first.
        CatalogPickerModel model;
        model.setController(&controller);
        QCOMPARE(titles(model), QStringList{"گروه"});
        // The group is opened before the second answer is awaited, so the new row has to join a
        // level that is already on screen.
        model.activate(0);
        QCOMPARE(titles(model), QStringList{"کار اول"});
        QTRY_COMPARE(server.requests.size(), 2); // asked again on opening
        QTRY_COMPARE(titles(model), (QStringList{"کار اول", "کار دوم"}));
        QCOMPARE(model.title(), QStringLiteral("گروه"));
    }
};

QTEST_GUILESS_MAIN(TestCatalogPickerModel)
#include "tst_catalog_picker_model.moc"
