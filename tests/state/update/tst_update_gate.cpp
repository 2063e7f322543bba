// The update gate's version comparison.
#include "state/update/update_gate.h"

#include <QtTest>

using namespace vorela;

class TestUpdateGate : public QObject
{
    Q_OBJECT
private slots:
    void olderVersion_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<bool>("older");
        QTest::newRow("patch behind") << "1.2.3" << "1.2.4" << true;
        QTest::newRow("equal") << "1.2.3" << "1.2.3" << false;
        // The part from the plus sign on is cut off before comparing, so a build number makes a
        // version neither newer nor older.
        QTest::newRow("build number ignored") << "1.2.3+17" << "1.2.3" << false;
        QTest::newRow("build number on the minimum ignored") << "1.2.3" << "1.2.3+99" << false;
        // Compared as text, "1.10.0" would sort before "1.9.9", because the character 1 comes
        // before 9.
        QTest::newRow("numbers, not text") << "1.10.0" << "1.9.9" << false;
        QTest::newRow("numbers, not text, behind") << "1.9.9" << "1.10.0" << true;
        QTest::newRow("two parts pad with zero") << "1.2" << "1.2.0" << false;
        QTest::newRow("fourth part ignored") << "1.2.3.4" << "1.2.3.9" << false;
        // A lone "2" is read as 2.0.0, so the first part decides and the two 99s do not matter.
        QTest::newRow("minimum of one part") << "1.99.99" << "2" << true;
        QTest::newRow("default minimum") << "1.0.0" << "0.0.0" << false;
        // The bad piece keeps its place as a zero: 1.x.5 becomes 1.0.5, equal to the installed
        // version. Dropping the piece would give 1.5 and make 1.0.5 older.
        QTest::newRow("unreadable minimum piece counts as 0") << "1.0.5" << "1.x.5" << false;
        QTest::newRow("unreadable minimum, first part") << "0.9.0" << "1.beta" << true;
        QTest::newRow("spaces around pieces") << " 1 . 2 . 3 " << "1.2.4" << true;
        QTest::newRow("empty minimum") << "1.0.0" << "" << false;
    }
    void olderVersion()
    {
        QFETCH(QString, installed);
        QFETCH(QString, minimum);
        QFETCH(bool, older);
        QCOMPARE(version::isOlder(installed, minimum), older);
    }

    // When the installed version cannot be told, the user must not be locked out. The last check
    // uses the same minimum with a known version, so the first two do not pass merely because
    // nothing is ever required.
    void unknownInstalledVersionNeverForces()
    {
        QVERIFY(!version::updateRequired(QString(), QStringLiteral("9.9.9")));
        QVERIFY(!version::updateRequired(QStringLiteral("  "), QStringLiteral("9.9.9")));
        QVERIFY(version::updateRequired(QStringLiteral("1.0.0"), QStringLiteral("9.9.9")));
    }

    void currentVersionInPersianDigits()
    {
        UpdateGate gate;
        QVERIFY(!gate.currentVersion().isEmpty());
        QVERIFY(gate.currentVersionText().startsWith(QString::fromUtf8("نسخه‌ی فعلی: ")));
        // The pattern matches ASCII digits alone, so Persian digits pass and a version number left
        // unconverted fails.
        QVERIFY(!gate.currentVersionText().contains(QRegularExpression("[0-9]")));
    }
};

QTEST_GUILESS_MAIN(TestUpdateGate)
#include "tst_update_gate.moc"
