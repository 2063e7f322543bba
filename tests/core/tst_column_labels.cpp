#include "core/column_labels.h"

#include <QtTest>

using namespace vorela;

namespace {
std::optional<QString> opt(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}
} // namespace

class TestColumnLabels : public QObject
{
    Q_OBJECT
private slots:
    void label_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("start"); // "-" for none
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("label");
        QTest::newRow("titled with times") << "صبح" << "06:00" << "09:00" << "۰۶:۰۰ تا ۰۹:۰۰" << "صبح (۰۶:۰۰ تا ۰۹:۰۰)";
        QTest::newRow("untitled with times") << "  " << "06:00" << "09:00" << "۰۶:۰۰ تا ۰۹:۰۰" << "۰۶:۰۰ تا ۰۹:۰۰";
        QTest::newRow("titled without times") << "شب" << "-" << "-" << "" << "شب";
        QTest::newRow("start only") << "شب" << "22:00" << "-" << "" << "شب";
        QTest::newRow("untitled without times") << "" << "-" << "-" << "" << "";
        QTest::newRow("to midnight") << " عصر " << "18:00" << "24:00" << "۱۸:۰۰ تا ۲۴:۰۰" << " عصر  (۱۸:۰۰ تا ۲۴:۰۰)";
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

    void icons()
    {
        QCOMPARE(columns::icon(opt("home")), (columns::Icon{"home", false}));
        QCOMPARE(columns::icon(opt("self_improvement")), (columns::Icon{"self_improvement", true}));
        QCOMPARE(columns::icon(opt("edit_note")), (columns::Icon{"edit_note", true}));
        QCOMPARE(columns::icon(opt("Home")), (columns::Icon{"label", false}));
        QCOMPARE(columns::icon(std::nullopt), (columns::Icon{"label", false}));
        ColumnLabels forQml;
        QCOMPARE(forQml.icon(QVariant()).value("name").toString(), QStringLiteral("label"));
        QCOMPARE(forQml.label(QString::fromUtf8("صبح"), QStringLiteral("08:00"), QVariant()), QString::fromUtf8("صبح"));
    }
};

QTEST_GUILESS_MAIN(TestColumnLabels)
#include "tst_column_labels.moc"
