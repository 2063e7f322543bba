/*
 * Checks the table of Iranian cities, from the folding of spelling variants through strict parsing
 * and search to cached loading. Parsing and search run on a small fixture handed straight to
 * parse(), while the tests of the shipped data go through load(). The source path and the loaded
 * table are static state of IranCities shared by the whole run, so they are put back between
 * tests. Search depends on the folding: query and stored names must be folded alike, or a name
 * typed with another yeh, kaf or joiner would not be found.
 */
#include "core/errors.h"
#include "data/local/iran_cities.h"

#include <QtTest>

using namespace vorela;

namespace {

// Cities placed so that prefix matches come after mere containers in table order, one name in two provinces,
// and one row written with the Arabic yeh and kaf.
const QByteArray kFixture = R"({"provinces": [
  {"name": "آذربایجان شرقی", "cities": [["عجب‌شیر", 37.4775, 45.8943]]},
  {"name": "فارس", "cities": [["آباده", 31.1608, 52.6506], ["نورآباد", 30.1142, 51.5217], ["شیراز", 29.5918, 52.5837]]},
  {"name": "لرستان", "cities": [["خرم‌آباد", 33.4878, 48.3558], ["نورآباد", 34, 48]]},
  {"name": "گلستان", "cities": [["علي‌آباد كتول", 36.9083, 54.8689]]},
  {"name": "اردبیل", "cities": [["بیله‌سوار", 39.3797, 48.3546], ["سرعین", 38.1511, 48.0718]]},
  {"name": "البرز", "cities": [["کرج", 35.84, 50.9391]]}
]})";

// Joins name and province so that the two نورآباد rows can be told apart. The name is printed as
// stored, not normalized, so the expected lists also show that search returns the original
// spelling.
QStringList names(const QList<IranCity> &cities)
{
    QStringList out;
    for (const IranCity &city : cities)
        out << city.name + QLatin1Char('/') + city.province;
    return out;
}

} // namespace

class TestIranCities : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Opening with WriteOnly truncates, so a second call with the same name replaces the content
    // at the same path; the load test relies on that. The QFile closes and flushes when the
    // function returns, before the caller can use the path. A failure aborts through qFatal
    // because QVERIFY does a plain return and cannot be used in a function with a result.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture");
        return file.fileName();
    }

private slots:
    // QtTest calls this after each test function and each data row. Without it the load test would
    // leave its six provinces cached, and the shipped-table tests that run later would count 6
    // where they expect 31.
    void cleanup() { IranCities::setSourceForTesting(IranCities::defaultSource()); }

    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Arabic yeh") << QStringLiteral("علي") << QStringLiteral("علی");
        QTest::newRow("alef maksura") << QStringLiteral("موسى") << QStringLiteral("موسی");
        QTest::newRow("Arabic kaf") << QStringLiteral("كرج") << QStringLiteral("کرج");
        QTest::newRow("yeh with hamza") << QStringLiteral("بوئین") << QStringLiteral("بویین");
        // Four different alefs become four plain ones: letters are replaced one for one, and a run
        // of equal results is not merged.
        QTest::newRow("hamza and madda alefs") << QStringLiteral("أإآا") << QStringLiteral("اااا");
        // Two letter rules and the dropped space act in one text, so the result is a single word.
        QTest::newRow("heh with yeh, teh marbuta") << QStringLiteral("خانۀ طبقة") << QStringLiteral("خانهطبقه");
        QTest::newRow("joiner") << QStringLiteral("خرم‌آباد") << QStringLiteral("خرماباد");
        // The leading space, the tab and the no-break space U+00A0 at the end all go, not just the
        // plain space between words.
        QTest::newRow("spaces of every kind") << QStringLiteral(" بندر\t عباس\u00A0") << QStringLiteral("بندرعباس");
        QTest::newRow("hyphen and tatweel") << QStringLiteral("مـشهد-مقدس") << QStringLiteral("مشهدمقدس");
        QTest::newRow("letter case kept") << QStringLiteral("Tehran") << QStringLiteral("Tehran");
        // Nothing is left of such a text. QCOMPARE treats a null and an empty QString as equal, so
        // either result passes.
        QTest::newRow("only blanks and joiners") << QStringLiteral(" \u200C - ") << QString();
    }
    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(IranCities::normalize(text), expected);
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("prefix before contains")
            << QStringLiteral("شیر") << QStringList{QStringLiteral("شیراز/فارس"), QStringLiteral("عجب‌شیر/آذربایجان شرقی")};
        // آباده leads as the one prefix match; the other four contain the query and keep the order
        // of the table. Both نورآباد rows are listed, since equal names in different provinces are
        // separate cities.
        QTest::newRow("contains, table order")
            << QStringLiteral("آباد")
            << QStringList{QStringLiteral("آباده/فارس"), QStringLiteral("نورآباد/فارس"), QStringLiteral("خرم‌آباد/لرستان"),
                           QStringLiteral("نورآباد/لرستان"), QStringLiteral("علي‌آباد كتول/گلستان")};
        QTest::newRow("Arabic kaf finds Persian") << QStringLiteral("كرج") << QStringList{QStringLiteral("کرج/البرز")};
        // The stored row has Arabic yeh and kaf and a joiner, the query Persian letters and
        // spaces. Both fold to علیابادکتول, so they meet, and the row comes back in its stored
        // spelling.
        QTest::newRow("Persian finds Arabic spelling")
            << QStringLiteral("علی آباد کتول") << QStringList{QStringLiteral("علي‌آباد كتول/گلستان")};
        QTest::newRow("space for joiner") << QStringLiteral("خرم آباد") << QStringList{QStringLiteral("خرم‌آباد/لرستان")};
        QTest::newRow("hyphen for joiner") << QStringLiteral("بیله-سوار") << QStringList{QStringLiteral("بیله‌سوار/اردبیل")};
        QTest::newRow("joiner left out") << QStringLiteral("خرمآباد") << QStringList{QStringLiteral("خرم‌آباد/لرستان")};
        // This folds to an empty text, which is a prefix of any name. Search has to stop on it
        // before matching, or it would return the whole table.
        QTest::newRow("only spaces") << QStringLiteral("   ") << QStringList{};
        QTest::newRow("only a joiner") << QStringLiteral("\u200C") << QStringList{};
        QTest::newRow("no match") << QStringLiteral("تبریز") << QStringList{};
    }
    // The fixture is parsed again for each row and passed in, so neither the cached table nor the
    // source path plays a part here.
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QCOMPARE(names(IranCities::search(IranCities::parse(kFixture), query)), expected);
    }

    // Each row breaks one thing in an otherwise plausible table, going from the outer shape
    // inwards: the document, the province, the city row, then single values.
    void parseRefuses_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not JSON") << QByteArray(R"({"provinces": [)");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("no provinces") << QByteArray(R"({"cities": []})");
        QTest::newRow("provinces not a list") << QByteArray(R"({"provinces": {}})");
        QTest::newRow("province without name") << QByteArray(R"({"provinces": [{"cities": []}]})");
        QTest::newRow("cities missing") << QByteArray(R"({"provinces": [{"name": "قم"}]})");
        QTest::newRow("row of two") << QByteArray(R"({"provinces": [{"name": "قم", "cities": [["قم", 34.6]]}]})");
        QTest::newRow("row as a map")
            << QByteArray(R"({"provinces": [{"name": "قم", "cities": [{"name": "قم", "lat": 34.6, "lng": 50.9}]}]})");
        // A number in quotes is refused, not converted, although "34.6" would read as a valid
        // latitude.
        QTest::newRow("latitude as text")
            << QByteArray(R"({"provinces": [{"name": "قم", "cities": [["قم", "34.6", 50.9]]}]})");
        QTest::newRow("name a number") << QByteArray(R"({"provinces": [{"name": "قم", "cities": [[1, 34.6, 50.9]]}]})");
        // The name has the right type and is not empty, but holds just a space, which counts as no
        // name.
        QTest::newRow("blank name") << QByteArray(R"({"provinces": [{"name": "قم", "cities": [[" ", 34.6, 50.9]]}]})");
        // The type is right here and the value is wrong: a latitude cannot go beyond 90 degrees.
        QTest::newRow("latitude out of range")
            << QByteArray(R"({"provinces": [{"name": "قم", "cities": [["قم", 134.6, 50.9]]}]})");
    }
    void parseRefuses()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(FormatError, IranCities::parse(json));
    }

    // The first row is good and the second has a null latitude, so the message must count rows
    // from one and name the province. A try block is used because the text of the exception is
    // needed, not just its type.
    void rowErrorSaysWhere()
    {
        try {
            IranCities::parse(R"({"provinces": [{"name": "قم", "cities": [["قم", 34.6, 50.9], ["کهک", null, 50]]}]})");
            QFAIL("a bad row was accepted");
        } catch (const FormatError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("city 2 of قم")), qPrintable(error.message()));
        }
    }

    void readsFilesAndResources()
    {
        QCOMPARE(IranCities::read(writeFile(QStringLiteral("t.json"), kFixture)), IranCities::parse(kFixture));
        // The qrc: URL form has to be understood as well as a plain file path, and must lead to
        // the same table as the default source.
        QCOMPARE(IranCities::read(QStringLiteral("qrc:/assets/data/iran_cities.json")),
                 IranCities::read(IranCities::defaultSource()));
        QVERIFY_THROWS_EXCEPTION(Error, IranCities::read(m_dir.filePath(QStringLiteral("missing.json"))));
    }

    void loadReadsOnceAndCachesOnlySuccess()
    {
        const QString path = writeFile(QStringLiteral("table.json"), "not json");
        IranCities::setSourceForTesting(path);
        QVERIFY_THROWS_EXCEPTION(FormatError, IranCities::load());
        QVERIFY_THROWS_EXCEPTION(FormatError, IranCities::load()); // tried again, not a remembered failure
        // Both failed calls opened the file, so the counter stands at 2. A remembered failure
        // would have left it at 1.
        QCOMPARE(IranCities::sourceReadsForTesting(), 2);

        // The file is replaced under the path already set. Calling setSourceForTesting again would
        // disturb the state whose caching is being checked.
        writeFile(QStringLiteral("table.json"), kFixture);
        QCOMPARE(IranCities::load(), IranCities::parse(kFixture));
        QCOMPARE(IranCities::load().size(), 6);
        // One more read for the first successful load makes 3; the later calls are answered from
        // the cache and add nothing.
        QCOMPARE(IranCities::sourceReadsForTesting(), 3);

        writeFile(QStringLiteral("table.json"), "not json"); // the cached table is kept
        QCOMPARE(IranCities::load().size(), 6);
        QCOMPARE(IranCities::sourceReadsForTesting(), 3);
    }

    void shippedTableHasEveryCapitalFirst_data()
    {
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("capital");
        const char *const rows[][2] = {
            {"آذربایجان شرقی", "تبریز"}, {"آذربایجان غربی", "ارومیه"}, {"اردبیل", "اردبیل"},
            {"اصفهان", "اصفهان"}, {"البرز", "کرج"}, {"ایلام", "ایلام"}, {"بوشهر", "بوشهر"}, {"تهران", "تهران"},
            {"چهارمحال و بختیاری", "شهرکرد"}, {"خراسان جنوبی", "بیرجند"}, {"خراسان رضوی", "مشهد"},
            {"خراسان شمالی", "بجنورد"}, {"خوزستان", "اهواز"}, {"زنجان", "زنجان"}, {"سمنان", "سمنان"},
            {"سیستان و بلوچستان", "زاهدان"}, {"فارس", "شیراز"}, {"قزوین", "قزوین"}, {"قم", "قم"},
            {"کردستان", "سنندج"}, {"کرمان", "کرمان"}, {"کرمانشاه", "کرمانشاه"}, {"کهگیلویه و بویراحمد", "یاسوج"},
            {"گلستان", "گرگان"}, {"گیلان", "رشت"}, {"لرستان", "خرم‌آباد"}, {"مازندران", "ساری"},
            {"مرکزی", "اراک"}, {"هرمزگان", "بندرعباس"}, {"همدان", "همدان"}, {"یزد", "یزد"}};
        for (const auto &row : rows)
            QTest::newRow(row[0]) << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1]);
    }
    void shippedTableHasEveryCapitalFirst()
    {
        QFETCH(QString, province);
        QFETCH(QString, capital);
        const QList<IranProvince> table = IranCities::load();
        // There are 31 data rows with different province names, and each must be found. With the
        // size fixed at 31 as well, no extra province can slip in.
        QCOMPARE(table.size(), 31);
        const auto it = std::find_if(table.begin(), table.end(), [&](const IranProvince &p) { return p.name == province; });
        QVERIFY(it != table.end());
        QVERIFY(!it->cities.isEmpty());
        QCOMPARE(it->cities.first().name, capital);
    }

    void shippedTableIsClean()
    {
        const QList<IranProvince> table = IranCities::load();
        QSet<QString> provinces;
        for (const IranProvince &province : table) {
            QVERIFY2(!provinces.contains(province.name), qPrintable(province.name));
            provinces.insert(province.name);
            // The set starts afresh for each province, because one name may occur in two provinces
            // but not twice in the same one.
            QSet<QString> seen;
            for (const IranCity &city : province.cities) {
                const QString where = city.name + QLatin1Char('/') + province.name;
                // Iran lies within 25-40° N and 44-63.5° E; a row outside has a typo.
                QVERIFY2(city.lat > 25 && city.lat < 40 && city.lng > 44 && city.lng < 63.5, qPrintable(where));
                // Comparing normalized names also catches two spellings that differ just in a
                // space, a joiner or a letter variant, which search could not tell apart.
                QVERIFY2(!seen.contains(IranCities::normalize(city.name)), qPrintable(where));
                seen.insert(IranCities::normalize(city.name));
                // Persian letters only (search turns Arabic ones Persian, the table is written in them already).
                for (QChar ch : city.name + province.name)
                    QVERIFY2(ch != QChar(0x064A) && ch != QChar(0x0643) && ch != QChar(0x0649), qPrintable(where));
                // Folding drops spaces and joiners, so search would hide a doubled space or a
                // space beside a joiner. They would show only on display, hence the check on the
                // raw name.
                QVERIFY2(!city.name.contains(QLatin1String("  ")) && !city.name.contains(QStringLiteral("\u200C "))
                             && !city.name.contains(QStringLiteral(" \u200C")),
                         qPrintable(where));
            }
        }
        // The tests of the prayer times use this row; a user who picks Tehran gets the same times.
        const IranCity tehran = table.at(7).cities.first();
        // Index 7 is the eighth province, so moving provinces around in the table breaks this
        // check. The extra parentheses keep the commas inside the braces from splitting the
        // macro's arguments.
        QCOMPARE(tehran, (IranCity{QStringLiteral("تهران"), QStringLiteral("تهران"), 35.6893, 51.3896}));
    }
};

QTEST_GUILESS_MAIN(TestIranCities)
#include "tst_iran_cities.moc"
