// The settings tab's summary lines: the age from a birth date (the day before and on the birthday, 29 February),
// the profile's one-line summary, the azan's, the support number's grouping and fallback, the tel:/sms:
// addresses, and the check that keeps a row hidden while its page is not part of the build.

#include "data/models/azan_settings.h"
#include "data/models/user_profile.h"
#include "state/settings/settings_model.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Links the static QML module into this test program. pagesOfTheBuild() looks for the module's
// pages under qrc:/Vorela and needs them to be there.
Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using namespace vorela::settingsvalues;

// Lets the optional be a table column: Qt Test keeps its cells as QVariant, which needs the type
// known to the meta-object system.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {
// The literals hold Persian letters and direction marks as UTF-8 bytes, so they are decoded
// explicitly rather than taken as Latin-1.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
} // namespace

// Qt Test calls each _data() slot first and then runs the slot of the same name once for each row.
// supportAddresses() and pagesOfTheBuild() have no table and run once.
class TestSettingsValues : public QObject
{
    Q_OBJECT
private slots:
    void age_data()
    {
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<std::optional<int>>("age");
        // 2025 - 1997 is 28, less one because 20 May has not come yet.
        QTest::newRow("the day before") << "1997-05-20" << QDate(2025, 5, 19) << std::optional<int>(27);
        QTest::newRow("on the birthday") << "1997-05-20" << QDate(2025, 5, 20) << std::optional<int>(28);
        QTest::newRow("a month before") << "1997-05-20" << QDate(2025, 4, 25) << std::optional<int>(27);
        // A common year has no 29 February, so the birthday counts from 1 March: 2021 - 2000 is
        // 21, still 20 on the 28th and 21 a day later.
        QTest::newRow("leap day, 28 February") << "2000-02-29" << QDate(2021, 2, 28) << std::optional<int>(20);
        QTest::newRow("leap day, 1 March") << "2000-02-29" << QDate(2021, 3, 1) << std::optional<int>(21);
        QTest::newRow("born today") << "2025-05-20" << QDate(2025, 5, 20) << std::optional<int>(0);
        // A birth date after today gives no age at all, not a negative one and not 0, which means
        // born this year.
        QTest::newRow("in the future") << "2026-01-01" << QDate(2025, 5, 20) << std::optional<int>();
        // The shape is right but the day does not exist; it is refused, not rolled over into
        // March.
        QTest::newRow("not a date") << "1997-02-30" << QDate(2025, 5, 20) << std::optional<int>();
        // The date part alone would give 28, yet text with a time behind it is refused.
        QTest::newRow("a date-time") << "1997-05-20T00:00:00" << QDate(2025, 5, 20) << std::optional<int>();
    }
    void age()
    {
        QFETCH(QString, birth);
        QFETCH(QDate, today);
        QFETCH(std::optional<int>, age);
        QCOMPARE(ageFrom(birth, today), age);
    }

    void profile_data()
    {
        QTest::addColumn<bool>("hasProfile");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("birthDate");
        // -1 marks an age that is not set, as an empty string does for the name and the birth
        // date.
        QTest::addColumn<int>("age");
        QTest::addColumn<QString>("summary");
        // A birth date of 1997-05-20 on 2025-05-20, the day the ages are counted on here.
        QTest::newRow("no profile") << false << "" << "" << -1 << u("—");
        // U+2068 and U+2069 open and close an isolate around the name, so a left-to-right name
        // cannot reorder the Persian text and number after it.
        QTest::newRow("name and birth date") << true << u("سارا") << "1997-05-20" << -1 << u("\u2068سارا\u2069، ۲۸ سال");
        // The birth date gives 28, so the stored 40 is not shown.
        QTest::newRow("the birth date wins over the age") << true << u("سارا") << "1997-05-20" << 40
                                                          << u("\u2068سارا\u2069، ۲۸ سال");
        QTest::newRow("only an age") << true << u("سارا") << "" << 29 << u("\u2068سارا\u2069، ۲۹ سال");
        // There is no month 13, so no age comes from the birth date and the stored 31 is used.
        QTest::newRow("an unreadable birth date falls back to the age")
            << true << u("سارا") << "1997-13-01" << 31 << u("\u2068سارا\u2069، ۳۱ سال");
        // Nothing follows the name here, so it stands without isolate marks.
        QTest::newRow("neither") << true << u("سارا") << "" << -1 << u("سارا");
        QTest::newRow("no name") << true << "" << "" << 29 << u("بدون نام، ۲۹ سال");
        // Two spaces count as no name, and the placeholder is shown.
        QTest::newRow("a blank name") << true << "  " << "" << -1 << u("بدون نام");
        // A name from the service is cleaned; next to the age it is an isolate of its own.
        QTest::newRow("an override and an open isolate")
            << true << u("\u202Edrawkcab \u2067Sara") << "" << 29 << u("\u2068drawkcab \u2067Sara\u2069\u2069، ۲۹ سال");
        // U+202E, the right-to-left override, is taken out of the name. With no age beside it,
        // bare text is left.
        QTest::newRow("an override name alone") << true << u("\u202ESara") << "" << -1 << u("Sara");
    }
    void profile()
    {
        QFETCH(bool, hasProfile);
        QFETCH(QString, name);
        QFETCH(QString, birthDate);
        QFETCH(int, age);
        QFETCH(QString, summary);
        // Stays empty for the "no profile" row. The fields below are set when the row has a value,
        // so an unset field is tested as unset and not as an empty string.
        std::optional<UserProfile> profile;
        if (hasProfile) {
            profile = UserProfile{};
            if (!name.isEmpty())
                profile->name = name;
            if (!birthDate.isEmpty())
                profile->birthDate = birthDate;
            if (age >= 0)
                profile->age = age;
        }
        // The day is passed in, so the ages in the table do not drift with the real date.
        QCOMPARE(profileSummary(profile, QDate(2025, 5, 20)), summary);
    }

    void azan_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hasCity");
        QTest::addColumn<PrayerSet>("prayers");
        QTest::addColumn<QString>("summary");
        const PrayerSet all{Prayer::fajr, Prayer::dhuhr, Prayer::maghrib};
        // This row and the two below each lack one of the three things needed: the switch, a city,
        // a prayer. Each alone is enough for the text "off".
        QTest::newRow("off") << false << true << all << u("خاموش");
        QTest::newRow("no city") << true << false << all << u("خاموش");
        QTest::newRow("no prayer") << true << true << PrayerSet{} << u("خاموش");
        QTest::newRow("all three") << true << true << all << u("\u2068مشهد\u2069 • صبح، ظهر، مغرب");
        // The fixed order, whatever order they were ticked in.
        QTest::newRow("maghrib then fajr") << true << true << PrayerSet{Prayer::maghrib, Prayer::fajr}
                                           << u("\u2068مشهد\u2069 • صبح، مغرب");
        QTest::newRow("dhuhr alone") << true << true << PrayerSet{Prayer::dhuhr} << u("\u2068مشهد\u2069 • ظهر");
    }
    void azan()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, hasCity);
        QFETCH(PrayerSet, prayers);
        QFETCH(QString, summary);
        AzanSettings settings;
        settings.enabled = enabled;
        // Of these values the expected summary shows the first, the city's name; the others fill
        // the record.
        if (hasCity)
            settings.city = IranCity{u("مشهد"), u("خراسان رضوی"), 36.3, 59.6};
        settings.prayers = prayers;
        QCOMPARE(azanSummary(settings), summary);
    }

    void phone_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("formatted");
        // The one form that is regrouped: +98 and exactly ten Latin digits, split 3-3-4. The rows
        // below come back unchanged.
        QTest::newRow("+98 and ten digits") << "+989123456789" << "+98 912 345 6789";
        QTest::newRow("nine digits") << "+98912345678" << "+98912345678";
        QTest::newRow("eleven digits") << "+9891234567890" << "+9891234567890";
        QTest::newRow("a landline") << "02112345678" << "02112345678";
        // QChar::isDigit() is true for these digits too, so the row pins down that just 0 to 9
        // count.
        QTest::newRow("Persian digits are not Latin") << u("+98۹۱۲۳۴۵۶۷۸۹") << u("+98۹۱۲۳۴۵۶۷۸۹");
        QTest::newRow("a letter inside") << "+98912345678x" << "+98912345678x";
        // The spaces break the run of ten digits, so formatting a second time changes nothing.
        QTest::newRow("already grouped") << "+98 912 345 6789" << "+98 912 345 6789";
        QTest::newRow("empty") << "" << "";
    }
    void phone()
    {
        QFETCH(QString, number);
        QFETCH(QString, formatted);
        QCOMPARE(formatPhone(number), formatted);
    }

    void support_data()
    {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("shown");
        const QString fallback = QStringLiteral("+989100000000");
        QTest::newRow("trimmed") << "  +989123456789 \t" << "+989123456789";
        QTest::newRow("empty") << "" << fallback;
        QTest::newRow("blank") << " \n  " << fallback;
        // 25 digits are over the accepted length, and the fallback replaces the whole text instead
        // of a cut-off number.
        QTest::newRow("too long") << QString(25, QLatin1Char('9')) << fallback;
        QTest::newRow("a landline stays") << "021-1234-5678" << "021-1234-5678";
    }
    void support()
    {
        QFETCH(QString, remote);
        QFETCH(QString, shown);
        QCOMPARE(supportNumber(remote, QStringLiteral("+989100000000")), shown);
    }

    // The number is the address's path, not parsed as an address of its own.
    void supportAddresses()
    {
        QCOMPARE(SettingsModel::supportUrl(QStringLiteral("tel"), QStringLiteral("+989123456789")).toString(),
                 QStringLiteral("tel:+989123456789"));
        // Parsed as a whole address, the text would lose "x=1" to the query and "y" to the
        // fragment. All of it has to stay in the path.
        const QUrl sms = SettingsModel::supportUrl(QStringLiteral("sms"), QStringLiteral("021 1234?x=1#y"));
        QCOMPARE(sms.scheme(), QStringLiteral("sms"));
        QCOMPARE(sms.path(), QStringLiteral("021 1234?x=1#y"));
        QVERIFY(sms.query().isEmpty());
        QVERIFY(sms.fragment().isEmpty());
    }

    void pagesOfTheBuild()
    {
        const QUrl settings(QStringLiteral("qrc:/Vorela/features/settings/SettingsScreen.qml"));
        QVERIFY(SettingsModel::pageExists(settings));
        // A relative name resolves beside SettingsScreen.qml, in the same resource folder.
        QVERIFY(SettingsModel::pageExists(settings.resolved(QUrl(QStringLiteral("PrivacySecurityScreen.qml")))));
        QVERIFY(!SettingsModel::pageExists(settings.resolved(QUrl(QStringLiteral("../nowhere/Missing.qml")))));
        // The file name matches a real page, but a web address is not a page of the build.
        QVERIFY(!SettingsModel::pageExists(QUrl(QStringLiteral("https://example.org/SettingsScreen.qml"))));
        QVERIFY(!SettingsModel::pageExists(QUrl()));
    }
};

QTEST_GUILESS_MAIN(TestSettingsValues)
#include "tst_settings_values.moc"
