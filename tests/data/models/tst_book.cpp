/*
 * Covers the JSON form of a book and the arithmetic on its pages. Reading keeps page numbers as
 * they come, even a current page beyond the total, and refuses wrong types and missing required
 * members. The range is enforced later: copyWith() pulls the current page into 0 to the total, and
 * progress() limits its own result without changing the book.
 */
#include "data/models/book.h"
#include "data/models/json_fields.h"
#include "json_support.h"

#include <QtTest>

using vorela::Book;
using vorela::testing::jsonKeys;
using vorela::testing::parseJson;

namespace {
// The arguments are current page, then total, but Book lists the total first, so they are swapped
// here on purpose.
Book bookAt(int currentPage, int totalPages)
{
    return Book{QStringLiteral("b"), QStringLiteral("t"), QString(), totalPages, currentPage,
                QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC), std::nullopt};
}
} // namespace

class TestBook : public QObject
{
    Q_OBJECT
private slots:
    void roundTripAndKeyOrder()
    {
        const Book book{QStringLiteral("b1"), QString::fromUtf16(u"بوف کور"), QString::fromUtf16(u"هدایت"), 180, 42,
                        QDateTime(QDate(2025, 3, 1), QTime(10, 0)), std::nullopt};
        const vorela::Json out = book.toJson();
        // deletedAt has no value in this book and its key is still written.
        QCOMPARE(jsonKeys(out), QStringList({"id", "title", "author", "totalPages", "currentPage", "writtenAt", "deletedAt"}));
        // The time is local here, not UTC as in bookAt. QDateTime compares moments, so the check
        // holds in whatever zone the test runs.
        QVERIFY(Book::fromJson(out) == book);
    }

    void readsPagesAsGiven()
    {
        const Book book = Book::fromJson(parseJson(
            R"({"id":"b","title":"t","totalPages":300.7,"currentPage":500,"writtenAt":"2025-03-01T10:00:00Z"})"));
        // The fraction is cut off, not rounded: 300.7 gives 300, where rounding would give 301.
        QCOMPARE(book.totalPages, 300);
        // Page 500 of 300 is not corrected while reading, so progress() has to cap the result at
        // 1.0 by itself.
        QCOMPARE(book.currentPage, 500);
        QCOMPARE(book.author, QString());
        QCOMPARE(book.progress(), 1.0);
        QCOMPARE(Book::fromJson(parseJson(R"({"id":"b","title":"t","totalPages":10,"writtenAt":"2025-03-01T10:00:00Z"})")).currentPage, 0);
    }

    void refusesHostileMaps_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::newRow("text") << QByteArray(R"("book")");
        QTest::newRow("no total") << QByteArray(R"({"id":"b","title":"t","writtenAt":"2025-03-01T10:00:00Z"})");
        // A null total is refused just like a missing one; there is no default for it as there is
        // for the current page.
        QTest::newRow("total null") << QByteArray(R"({"id":"b","title":"t","totalPages":null,"writtenAt":"2025-03-01T10:00:00Z"})");
        QTest::newRow("total a text") << QByteArray(R"({"id":"b","title":"t","totalPages":"300","writtenAt":"2025-03-01T10:00:00Z"})");
        // 1e10 is a valid JSON number but larger than an int can hold, so it must be refused
        // before conversion.
        QTest::newRow("page huge") << QByteArray(R"({"id":"b","title":"t","totalPages":3,"currentPage":1e10,"writtenAt":"2025-03-01T10:00:00Z"})");
        // The author may be left out and then reads as empty, but a value of the wrong type is
        // still an error.
        QTest::newRow("author a number") << QByteArray(R"({"id":"b","title":"t","author":1,"totalPages":3,"writtenAt":"2025-03-01T10:00:00Z"})");
        QTest::newRow("no title") << QByteArray(R"({"id":"b","totalPages":3,"writtenAt":"2025-03-01T10:00:00Z"})");
        QTest::newRow("no writtenAt") << QByteArray(R"({"id":"b","title":"t","totalPages":3})");
    }
    void refusesHostileMaps()
    {
        QFETCH(QByteArray, map);
        QVERIFY_THROWS_EXCEPTION(vorela::FormatError, Book::fromJson(parseJson(map)));
    }

    void copyWithClampsPage_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("total");
        // -1000 marks a missing argument because -1 and -5 are used below as real inputs.
        QTest::addColumn<int>("newTotal"); // -1000: not given
        QTest::addColumn<int>("newCurrent"); // -1000: not given
        QTest::addColumn<int>("page");
        // The new total is applied before the page is limited: page 250 of 300 becomes 100 when
        // the total drops to 100.
        QTest::newRow("new total below the page") << 250 << 300 << 100 << -1000 << 100;
        QTest::newRow("negative page") << 50 << 300 << -1000 << -5 << 0;
        QTest::newRow("page past the end") << 50 << 300 << -1000 << 999 << 300;
        // Limiting happens even when no change is given, so copying a book read with page 500 of
        // 300 brings it to 300.
        QTest::newRow("nothing given, page past the end") << 500 << 300 << -1000 << -1000 << 300;
        QTest::newRow("within range") << 50 << 300 << -1000 << 120 << 120;
        // A range from 0 to -10 does not exist, so a negative total has to count as 0 for the
        // upper limit, and the page becomes 0.
        QTest::newRow("negative total read from the service") << 40 << -10 << -1000 << -1000 << 0;
        QTest::newRow("negative total given") << 40 << 300 << -1 << 20 << 0;
    }
    void copyWithClampsPage()
    {
        QFETCH(int, current);
        QFETCH(int, total);
        QFETCH(int, newTotal);
        QFETCH(int, newCurrent);
        QFETCH(int, page);
        Book::Changes changes;
        if (newTotal != -1000)
            changes.totalPages = newTotal;
        if (newCurrent != -1000)
            changes.currentPage = newCurrent;
        QCOMPARE(bookAt(current, total).copyWith(changes).currentPage, page);
    }

    void progress_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("total");
        QTest::addColumn<double>("progress");
        // A total of 0 must be caught before dividing; the answer is 0.0 whatever the page is.
        QTest::newRow("no pages") << 5 << 0 << 0.0;
        QTest::newRow("negative total") << 5 << -3 << 0.0;
        QTest::newRow("half") << 50 << 100 << 0.5;
        // 500 / 300 would be about 1.67 and is capped at 1.0; in the next row -5 / 300 is raised
        // to 0.0.
        QTest::newRow("past the end") << 500 << 300 << 1.0;
        QTest::newRow("negative page") << -5 << 300 << 0.0;
    }
    void progress()
    {
        QFETCH(int, current);
        QFETCH(int, total);
        QFETCH(double, progress);
        QCOMPARE(bookAt(current, total).progress(), progress);
    }
};

QTEST_GUILESS_MAIN(TestBook)
#include "tst_book.moc"
