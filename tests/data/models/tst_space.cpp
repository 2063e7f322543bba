/*
 * Checks that parseSpace recognises exact space names and reads the other tested values as daily
 * without an error, and that names and Persian labels are fixed. String values go through both
 * overloads, the JSON one and the text one, which have to agree.
 */
#include "core/json.h"
#include "data/models/space.h"

#include <QtTest>

using vorela::Space;

class TestSpace : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("space");
        QTest::newRow("study") << QByteArray(R"("study")") << int(Space::study);
        QTest::newRow("daily") << QByteArray(R"("daily")") << int(Space::daily);
        QTest::newRow("capital") << QByteArray(R"("Study")") << int(Space::daily);
        QTest::newRow("padded") << QByteArray(R"(" study")") << int(Space::daily);
        QTest::newRow("empty") << QByteArray(R"("")") << int(Space::daily);
        QTest::newRow("other") << QByteArray(R"("work")") << int(Space::daily);
        QTest::newRow("null") << QByteArray("null") << int(Space::daily);
        QTest::newRow("number") << QByteArray("1") << int(Space::daily);
        // A list is not searched for a name, so ["study"] still reads as daily.
        QTest::newRow("list") << QByteArray(R"(["study"])") << int(Space::daily);
    }
    void parse()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, space);
        const vorela::Json json = vorela::Json::parse(value.constData());
        QCOMPARE(int(vorela::parseSpace(json)), space);
        // Only a JSON string has a text to hand to the other overload; calling get on null or a
        // number would throw.
        if (json.is_string())
            QCOMPARE(int(vorela::parseSpace(QString::fromStdString(json.get<std::string>()))), space);
    }

    void namesAndLabels()
    {
        // A space added to kAllSpaces whose name parseSpace does not know would read back as daily
        // and fail here.
        for (Space s : vorela::kAllSpaces)
            QCOMPARE(vorela::parseSpace(vorela::spaceName(s)), s);
        QCOMPARE(vorela::spaceLabel(Space::daily), QString::fromUtf16(u"کارهای روزانه"));
        QCOMPARE(vorela::spaceShortLabel(Space::daily), QString::fromUtf16(u"روزانه"));
        QCOMPARE(vorela::spaceLabel(Space::study), QString::fromUtf16(u"زمینه درسی"));
        QCOMPARE(vorela::spaceShortLabel(Space::study), QString::fromUtf16(u"درسی"));
    }
};

QTEST_GUILESS_MAIN(TestSpace)
#include "tst_space.moc"
