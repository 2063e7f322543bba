// The journals' state queries and what the journal sheets decide before anything is stored.
#include "state/books/books_model.h"
#include "state/journal/journal_sheets.h"
#include "state/journal/journal_state.h"
#include "state/journal/journal_texts.h"

#include "planner_records.h"

#include <QtTest>

#include <limits>

using namespace vorela;
using namespace vorela::testing;
namespace js = journalsheets;

namespace {
// The two ends of qint64. Rows built on them check that sums stop at the edge instead of wrapping
// round.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// Starts from makeMoney and overwrites what the sort and the sums look at. The minute is an offset
// from the shared writtenAt(), so 50 means 3000 seconds after it; it leaves the date string alone,
// which lets a test set day and writing time independently.
MoneyTransaction money(const QString &id, MoneyKind kind, qint64 amount, const QString &date = QStringLiteral("2025-01-01"),
                       int minute = 0)
{
    MoneyTransaction record = makeMoney(id, amount);
    record.kind = kind;
    record.date = date;
    record.writtenAt = writtenAt().addSecs(60 * minute);
    return record;
}

// Takes any range whose elements have an id, so one helper serves transactions, books and notes.
// Comparing id lists checks order and membership at once, and a failing QCOMPARE prints them
// readably.
QStringList idsOf(const auto &records)
{
    QStringList out;
    for (const auto &record : records)
        out << record.id;
    return out;
}
} // namespace

using Amounts = QList<QPair<int, qint64>>; // kind (0 deposit, 1 withdraw), amount

// Each function ending in _data fills a table, and Qt Test runs the function of the same name once
// per row, with QFETCH reading the columns by name. A column's name and type must therefore match
// on both sides, or the fetch fails at run time.
class TestJournalState : public QObject
{
    Q_OBJECT
private slots:
    void moneyOrder()
    {
        // Given out of order on purpose. The write minutes contradict the dates: old-late has
        // minute 50 against 1 for new-early, so a sort by writing time alone would put the older
        // day first.
        std::vector<MoneyTransaction> records{
            money("old-late", MoneyKind::deposit, 1, "2025-01-01", 50),
            money("new-early", MoneyKind::deposit, 1, "2025-01-02", 1),
            money("old-early", MoneyKind::deposit, 1, "2025-01-01", 2),
            money("new-late", MoneyKind::withdraw, 1, "2025-01-02", 9),
            money("bad-date", MoneyKind::deposit, 1, "2025-13-45", 0),
        };
        // The date decides first, newest on top, then the later writing time within a day: minute
        // 9 before 1, then 50 before 2. The text "2025-13-45" is greater than "2025-01-02" at the
        // month's first digit, so it lands at the very front.
        MoneyState::sort(records);
        // Keys compare as text: the unreadable one stays in the order without failing.
        QCOMPARE(idsOf(records), QStringList({"bad-date", "new-late", "new-early", "old-late", "old-early"}));
    }

    // A result outside the 64-bit range is held at its nearest end. Balance and the two totals are
    // held separately, so the balance can't be derived from the totals.
    void balanceAndTotals_data()
    {
        QTest::addColumn<Amounts>("records");
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<qint64>("deposits");
        QTest::addColumn<qint64>("withdrawals");
        QTest::newRow("none") << Amounts{} << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("negative balance") << Amounts{{0, 100}, {1, 250}} << qint64(-150) << qint64(100) << qint64(250);
        // Twice kMax doesn't fit, so both the balance and the deposit total stop at kMax.
        QTest::newRow("deposits past the top") << Amounts{{0, kMax}, {0, kMax}} << kMax << kMax << qint64(0);
        // The exact balance, minus twice kMax, lies below kMin and stops there, while the
        // withdrawal total is positive and stops at kMax.
        QTest::newRow("withdrawals past the bottom") << Amounts{{1, kMax}, {1, kMax}} << kMin << qint64(0) << kMax;
        // The sum of the parts is in range even though a running 64-bit sum would leave it on the way.
        QTest::newRow("back into range") << Amounts{{0, kMax}, {0, kMax}, {1, kMax}} << kMax << kMax << kMax;
        // Taking away kMin means adding 2^63, one more than kMax, so the balance is kMax. The
        // total itself fits and stays kMin.
        QTest::newRow("minus the lowest") << Amounts{{1, kMin}} << kMax << qint64(0) << kMin;
        // Negative amounts keep their sign: the balance is -5 - (-7) = 2, and neither total is
        // turned positive.
        QTest::newRow("service negatives") << Amounts{{0, -5}, {1, -7}} << qint64(2) << qint64(-5) << qint64(-7);
    }
    void balanceAndTotals()
    {
        QFETCH(Amounts, records);
        QFETCH(qint64, balance);
        QFETCH(qint64, deposits);
        QFETCH(qint64, withdrawals);
        MoneyState state;
        int n = 0;
        // Any kind other than 0 becomes a withdrawal. The counter gives each record its own id,
        // "1", "2" and so on.
        for (const auto &[kind, amount] : records)
            state.transactions.push_back(money(QString::number(++n), kind ? MoneyKind::withdraw : MoneyKind::deposit, amount));
        QCOMPARE(state.balance(), balance);
        QCOMPARE(state.total(MoneyKind::deposit), deposits);
        QCOMPARE(state.total(MoneyKind::withdraw), withdrawals);
    }

    // A book is finished when its page has reached its count, so 0 of 0 and 0 of -5 count as
    // finished too. The percentage is rounded, held to 100, and 0 when there are no pages to
    // divide by.
    void readingAndFinished_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("percent");
        // 299 of 300 is 99.67 percent and rounds to 100, yet the book is still being read. The
        // percentage must not be used to decide whether a book is finished.
        QTest::newRow("one page left") << 300 << 299 << false << QStringLiteral("۱۰۰٪");
        QTest::newRow("last page") << 300 << 300 << true << QStringLiteral("۱۰۰٪");
        QTest::newRow("one third") << 300 << 100 << false << QStringLiteral("۳۳٪");
        QTest::newRow("two thirds") << 300 << 200 << false << QStringLiteral("۶۷٪");
        QTest::newRow("beyond the end (service)") << 300 << 500 << true << QStringLiteral("۱۰۰٪");
        QTest::newRow("no pages") << 0 << 0 << true << QStringLiteral("۰٪");
        QTest::newRow("negative count (service)") << -5 << 0 << true << QStringLiteral("۰٪");
    }
    void readingAndFinished()
    {
        QFETCH(int, total);
        QFETCH(int, page);
        QFETCH(bool, finished);
        QFETCH(QString, percent);
        Book book = makeBook("b", "کتاب", total);
        book.currentPage = page;
        BooksState state;
        // The second book makes both queries pick from a list rather than from a single record.
        // The book under test has to appear in exactly one of the two results.
        state.books = {makeBook("other", "دیگری", 10), book};
        QCOMPARE(idsOf(state.finished()).contains("b"), finished);
        QCOMPARE(idsOf(state.reading()).contains("b"), !finished);
        QCOMPARE(BooksModel::percentText(book), percent);
    }

    void booksNewestFirst()
    {
        std::vector<Book> books{makeBook("a", "a", 1), makeBook("b", "b", 1), makeBook("c", "c", 1)};
        // b is moved a day later and c a day earlier, with a left between them, so neither the
        // input order nor the alphabet gives the expected result.
        books[1].writtenAt = books[1].writtenAt.addDays(1);
        books[2].writtenAt = books[2].writtenAt.addDays(-1);
        BooksState::sort(books);
        QCOMPARE(idsOf(books), QStringList({"b", "a", "c"}));
    }

    void cardLines()
    {
        // A new book stands at page 0, so all 300 pages are left. On the last page the line
        // changes to the finished text and drops the remaining count.
        Book book = makeBook("b", "کتاب", 300);
        QCOMPARE(BooksModel::pagesText(book), QStringLiteral("صفحه ۰ از ۳۰۰ — ۳۰۰ صفحه مانده"));
        book.currentPage = 300;
        QCOMPARE(BooksModel::pagesText(book), QStringLiteral("تمام شد — ۳۰۰ صفحه 🎉"));
    }

    void notesOfADayAndKind()
    {
        NotesState state;
        // The minute may be negative: -2000 is 33 hours and 20 minutes before the shared time,
        // which pushes the writing onto an earlier calendar day while the date stays as given.
        auto note = [](const QString &id, NoteKind kind, const QString &date, int minute) {
            Note n = makeNote(id, id);
            n.kind = kind;
            n.date = date;
            n.writtenAt = writtenAt().addSecs(60 * minute);
            return n;
        };
        // Written on another calendar day than the one it belongs to: still listed under its own day.
        state.notes = {note("late", NoteKind::note, "2025-03-21", 30), note("mistake", NoteKind::mistake, "2025-03-21", 1),
                       note("early", NoteKind::note, "2025-03-21", -2000), note("tie", NoteKind::note, "2025-03-21", 30),
                       note("other day", NoteKind::note, "2025-03-22", 0)};
        // Notes come oldest first, the reverse of transactions and books. "late" and "tie" share
        // minute 30, and the one stored first comes out first.
        QCOMPARE(idsOf(state.on("2025-03-21", NoteKind::note)), QStringList({"early", "late", "tie"}));
        QCOMPARE(idsOf(state.on("2025-03-21", NoteKind::mistake)), QStringList({"mistake"}));
        QVERIFY(state.on("2025-03-23", NoteKind::note).empty());
    }

    // The problem column is the text bookProblem returns, empty when the input is fine. The shown
    // column is separate: a field left empty is a problem without a message, while blanks or a
    // typed 0 do bring one.
    void bookProblems_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("shown");
        const QString title = QStringLiteral("ملت عشق");
        QTest::newRow("fine, empty current") << title << "300" << "" << QString() << false;
        QTest::newRow("fine, Persian digits") << title << "۳۰۰" << "۳۰۰" << QString() << false;
        QTest::newRow("the most pages") << title << "100000" << "0" << QString() << false;
        QTest::newRow("too many pages") << title << "100001" << "" << VORELA_JT(totalTooLarge) << true;
        QTest::newRow("no pages") << title << "0" << "" << VORELA_JT(totalMissing) << true;
        // The current page may equal the total, as in the row with Persian digits, but not exceed
        // it.
        QTest::newRow("current above total") << title << "300" << "301" << VORELA_JT(currentAboveTotal) << true;
        QTest::newRow("empty title: not shown") << "" << "300" << "" << VORELA_JT(titleMissing) << false;
        QTest::newRow("blank title: shown") << "   " << "300" << "" << VORELA_JT(titleMissing) << true;
        QTest::newRow("empty total: not shown") << title << "" << "" << VORELA_JT(totalMissing) << false;
    }
    void bookProblems()
    {
        QFETCH(QString, title);
        QFETCH(QString, total);
        QFETCH(QString, current);
        QFETCH(QString, problem);
        QFETCH(bool, shown);
        // A missing problem is turned into an empty string so that it can be compared with the
        // column. showsBookProblem is consulted only when there is a problem, so its answer for
        // valid input doesn't matter here.
        QCOMPARE(js::bookProblem(title, total, current).value_or(QString()), problem);
        QCOMPARE(!problem.isEmpty() && js::showsBookProblem(title, total), shown);
    }

    // The page is held between 0 and the count, with a negative count treated as 0: 307 of 300
    // gives 300, and 3 of -5 gives 0. The controls are enabled only when there is at least one
    // page.
    void pageClamps_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<qint64>("asked");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("controls");
        QTest::newRow("below zero") << 300 << qint64(-1) << 0 << true;
        QTest::newRow("ten past the end") << 300 << qint64(307) << 300 << true;
        QTest::newRow("inside") << 300 << qint64(42) << 42 << true;
        QTest::newRow("one page") << 1 << qint64(5) << 1 << true;
        QTest::newRow("no pages") << 0 << qint64(5) << 0 << false;
        // The ends must not swap: a count of −5 leaves only page 0.
        QTest::newRow("negative count, up") << -5 << qint64(3) << 0 << false;
        QTest::newRow("negative count, down") << -5 << qint64(-9) << 0 << false;
    }
    void pageClamps()
    {
        QFETCH(int, total);
        QFETCH(qint64, asked);
        QFETCH(int, page);
        QFETCH(bool, controls);
        QCOMPARE(js::clampPage(asked, total), page);
        QCOMPARE(js::pageControlsEnabled(total), controls);
        JournalSheets sheets;
        // The sheet's own clampPage receives a double, and the fraction must not change the page:
        // 42.4 still gives 42.
        QCOMPARE(sheets.clampPage(double(asked) + 0.4, total), page);
    }

    void typedPages()
    {
        // The field keeps what was typed; the page is held to the book.
        QCOMPARE(js::pageFromText(u"999", 300), 300);
        // An empty field reads as page 0, not as an error.
        QCOMPARE(js::pageFromText(u"", 300), 0);
        QCOMPARE(js::pageFromText(u"۱۲", 300), 12);
        // The button's text depends on the page: on the last one it says the book is finished,
        // otherwise it names the page in Persian digits.
        QCOMPARE(js::pageSaveText(300, 300), VORELA_JT(finishedIt));
        QCOMPARE(js::pageSaveText(12, 300), QStringLiteral("ذخیره صفحه ۱۲"));
    }

    // Savable amounts run from 1 to 10^15, both included. The line is independent of that: one
    // past the limit is still spelled out though it can't be saved, and an empty field or a zero
    // gives a single space.
    void amounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("savable");
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << "" << false << " ";
        QTest::newRow("zero") << "0" << false << " ";
        QTest::newRow("one") << "1" << true << QStringLiteral("۱ تومان");
        QTest::newRow("mixed digits") << "۵0۰" << true << QStringLiteral("۵۰۰ تومان");
        QTest::newRow("largest typed") << "999999999999999" << true << QStringLiteral("۹۹۹٬۹۹۹٬۹۹۹٬۹۹۹٬۹۹۹ تومان");
        QTest::newRow("the limit") << "1000000000000000" << true << QStringLiteral("۱٬۰۰۰٬۰۰۰٬۰۰۰٬۰۰۰٬۰۰۰ تومان");
        QTest::newRow("past the limit") << "1000000000000001" << false << QStringLiteral("۱٬۰۰۰٬۰۰۰٬۰۰۰٬۰۰۰٬۰۰۱ تومان");
    }
    void amounts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, savable);
        QFETCH(QString, line);
        QCOMPARE(js::savableAmount(typed).has_value(), savable);
        QCOMPARE(js::amountLine(typed), line);
    }

    // One edit of a limited field (limit 5 here): what was there stays, of what came in only what fits.
    void editsAtTheLimit_data()
    {
        const QString face = QStringLiteral("😀");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after"); // the field's text after the key or the paste
        QTest::addColumn<bool>("digits");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("caret");
        QTest::newRow("room left") << "abc" << "abXc" << false << "abXc" << 3;
        QTest::newRow("full, key at the start") << "abcde" << "Xabcde" << false << "abcde" << 0;
        QTest::newRow("full, key in the middle") << "abcde" << "abXcde" << false << "abcde" << 2;
        QTest::newRow("full, key at the end") << "abcde" << "abcdeX" << false << "abcde" << 5;
        // Three characters stay and the limit is 5, so two of the three pasted ones fit. The caret
        // goes behind them, at 1 + 2 = 3.
        QTest::newRow("paste, the part that fits") << "abc" << "aXYZbc" << false << "aXYbc" << 3;
        // The selection bcd is replaced, so only a and e remain and leave room for three: XYZ goes
        // in, W is dropped.
        QTest::newRow("paste over a selection") << "abcde" << "aXYZWe" << false << "aXYZe" << 4;
        // The limit counts code points but the caret counts UTF-16 units: the kept text has 5 code
        // points, and the caret is at 2 + 2 = 4, behind the whole pair.
        QTest::newRow("pair not split") << "abcd" << QString("ab" + face + face + "cd") << false
                                        << QString("ab" + face + "cd") << 4;
        QTest::newRow("same letters typed again") << "aaaaa" << "aaaaaa" << false << "aaaaa" << 5;
        // A longer stored text: kept whole, never lengthened, shortened at will.
        QTest::newRow("longer, a key") << "abcdefg" << "abcXdefg" << false << "abcdefg" << 3;
        QTest::newRow("longer, a deletion") << "abcdefg" << "abdefg" << false << "abdefg" << 2;
        // The result has 6 characters, above the limit but below the 7 that were there, so it is
        // accepted as it stands.
        QTest::newRow("longer, a shorter replacement") << "abcdefg" << "aXYefg" << false << "aXYefg" << 3;
        QTest::newRow("digits only") << "12" << "1x۳2" << true << "1۳2" << 2;
        QTest::newRow("digits, a letter alone") << "12" << "1x2" << true << "12" << 1;
        // Commas are filtered out before the cut. Cutting first would leave "12,34" and so only
        // four digits.
        QTest::newRow("digits, a pasted number cut") << "" << "12,345,678" << true << "12345" << 5;
        QTest::newRow("stored sign kept, digits refused") << "-123456" << "-1234567" << true << "-123456" << 7;
        QTest::newRow("stored sign kept, a deletion") << "-123456" << "-12346" << true << "-12346" << 5;
    }
    void editsAtTheLimit()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, digits);
        QFETCH(QString, kept);
        QFETCH(int, caret);
        const js::FittedEdit fitted = js::fitEdit(before, after, 5, digits);
        QCOMPARE(fitted.text, kept);
        // The caret matters only when the text had to be corrected; rows whose edit is accepted
        // unchanged don't check it.
        if (fitted.text != after)
            QCOMPARE(fitted.caret, caret);
    }

    void noteLimitCountsCodePoints()
    {
        const QString face = QStringLiteral("😀"); // one code point, two UTF-16 units
        // 1999 letters and two faces make 2001 code points in 2003 UTF-16 units. The cut must drop
        // exactly one face, so the kept text is 2001 units long.
        QString text = QString(1999, u'ا') + face + face;
        QCOMPARE(js::codePoints(text), 2001);
        const QString cut = js::cutToCodePoints(text, js::kNoteLimit);
        QCOMPARE(js::codePoints(cut), 2000);
        QVERIFY(cut.endsWith(face)); // the pair is kept whole
        QCOMPARE(js::cutToCodePoints(QString(100000, u'x'), js::kNoteLimit).size(), 2000);
        QCOMPARE(js::counter(0, js::kNoteLimit), QStringLiteral("۰ / ۲۰۰۰"));
    }
};

QTEST_GUILESS_MAIN(TestJournalState)
#include "tst_journal_state.moc"
