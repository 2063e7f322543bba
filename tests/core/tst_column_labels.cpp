/*
 * Checks the text and icon that stand for a column, built from an optional title, start, end and
 * icon name. Table rows compare the exact strings, bidirectional control characters included; a
 * second test lays the label out in the bundled text font and compares where its pieces land,
 * since the right characters can still be drawn in the wrong order. The last test covers icon
 * lookup and the QVariant-based wrapper.
 */
#include "core/column_labels.h"
#include "core/theme/fonts.h"

#include "line_order.h"

#include <QGuiApplication>
#include <QtTest>

using namespace vorela;

namespace {
// A null pointer becomes no value, while "" stays a present, empty string.
std::optional<QString> opt(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}
} // namespace

class TestColumnLabels : public QObject
{
    Q_OBJECT
private slots:
    // The font must be loaded before labelOrder() lays out text in it.
    void initTestCase() { fonts::load(); }

    void label_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("start"); // "-" for none
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("label");
        // With both times present, 06:00 and 09:00 become a range in Persian digits, put in
        // brackets after the title. U+2068 and U+2069 isolate the title so its direction can't
        // reorder the range.
        QTest::newRow("titled with times") << "صبح" << "06:00" << "09:00" << "۰۶:۰۰ تا ۰۹:۰۰" << "\u2068صبح\u2069 (۰۶:۰۰ تا ۰۹:۰۰)";
        QTest::newRow("latin title") << "Gym" << "06:00" << "09:00" << "۰۶:۰۰ تا ۰۹:۰۰" << "\u2068Gym\u2069 (۰۶:۰۰ تا ۰۹:۰۰)";
        QTest::newRow("override dropped") << "\u202Emyg" << "-" << "-" << "" << "myg";
        // A title of spaces counts as none, so the range stands alone without brackets or
        // isolates.
        QTest::newRow("untitled with times") << "  " << "06:00" << "09:00" << "۰۶:۰۰ تا ۰۹:۰۰" << "۰۶:۰۰ تا ۰۹:۰۰";
        QTest::newRow("titled without times") << "شب" << "-" << "-" << "" << "شب";
        // One time without the other makes no range, and the label is the bare title.
        QTest::newRow("start only") << "شب" << "22:00" << "-" << "" << "شب";
        QTest::newRow("untitled without times") << "" << "-" << "-" << "" << "";
        // The title is trimmed before it is wrapped, and an end of 24:00 stays ۲۴:۰۰ rather than
        // turning into ۰۰:۰۰.
        QTest::newRow("to midnight") << " عصر " << "18:00" << "24:00" << "۱۸:۰۰ تا ۲۴:۰۰" << "\u2068عصر\u2069 (۱۸:۰۰ تا ۲۴:۰۰)";
    }
    void label()
    {
        QFETCH(QString, title);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, range);
        QFETCH(QString, label);
        auto o = [](const QString &s) { return s == QLatin1String("-") ? std::nullopt : std::optional<QString>(s); };
        QCOMPARE(columns::range(o(start), o(end)), range);
        QCOMPARE(columns::label(title, o(start), o(end)), label);
    }

    // Laid out as the cell sheet's title and the week cell's spoken line are: the title first (rightmost), then
    // the range from its start on the right to its end on the left, whatever the title's script.
    void labelOrder_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("latin") << "Gym";
        QTest::newRow("persian") << "صبح";
        QTest::newRow("latin with a digit") << "Gym 2";
        QTest::newRow("mixed, latin first") << "Gym با سارا";
        QTest::newRow("override") << "\u202Emyg";
        // An isolate opened in the title and never closed must not swallow the range that follows.
        QTest::newRow("open isolate") << "\u2066Gym";
        QTest::newRow("untitled") << "";
    }
    void labelOrder()
    {
        QFETCH(QString, title);
        const QString label = columns::label(title, QStringLiteral("06:00"), QStringLiteral("09:00"));
        const testing::LineOrder line(label, QFont(QString::fromLatin1(fonts::text), 14));
        QVERIFY(line.rightToLeft());
        const auto start = line.span(QStringLiteral("۰۶:۰۰")), join = line.span(QStringLiteral("تا")),
                   end = line.span(QStringLiteral("۰۹:۰۰"));
        QVERIFY(testing::LineOrder::rightOf(start, join));
        QVERIFY(testing::LineOrder::rightOf(join, end));
        // Each time reads "۰۶:۰۰" from the left.
        const qsizetype at = label.indexOf(QStringLiteral("۰۶:۰۰"));
        // In the five characters of the time, offsets 0 and 1 are the hour and 3 and 4 the
        // minutes, so the minutes must lie to the right of the hour.
        QVERIFY(testing::LineOrder::rightOf(line.span(at + 3, at + 5), line.span(at, at + 2)));
        if (!title.isEmpty()) {
            // The first " (" is where the title ends and the range begins; an untitled label has
            // no bracket to split at.
            const qsizetype range = label.indexOf(QStringLiteral(" ("));
            QVERIFY(testing::LineOrder::rightOf(line.span(0, range), line.span(range, label.size())));
            QVERIFY(!label.contains(QChar(0x202E)));
        }
    }

    void icons()
    {
        QCOMPARE(columns::icon(opt("home")), (columns::Icon{"home", false}));
        QCOMPARE(columns::icon(opt("self_improvement")), (columns::Icon{"self_improvement", true}));
        QCOMPARE(columns::icon(opt("edit_note")), (columns::Icon{"edit_note", true}));
        // Names match by exact case, so "Home" is unknown and gets the same "label" icon as a
        // missing name.
        QCOMPARE(columns::icon(opt("Home")), (columns::Icon{"label", false}));
        QCOMPARE(columns::icon(std::nullopt), (columns::Icon{"label", false}));
        // An invalid QVariant counts as a missing value: no icon name gives "label", and no end
        // time leaves only the title.
        ColumnLabels forQml;
        QCOMPARE(forQml.icon(QVariant()).value("name").toString(), QStringLiteral("label"));
        QCOMPARE(forQml.label(QString::fromUtf8("صبح"), QStringLiteral("08:00"), QVariant()), QString::fromUtf8("صبح"));
    }
};

// Loading fonts and laying out text need a GUI application, not just a core one.
QTEST_MAIN(TestColumnLabels)
#include "tst_column_labels.moc"
