/*
 * Pins down how azan settings are written to JSON, read back, judged active and copied with
 * changes. Writing gives a fixed set of keys in a fixed order, with null for what is unset.
 * Reading is lenient about missing and null members but refuses wrong types and unknown prayers
 * with a FormatError. A record read from an empty map is therefore not the same as a default one,
 * which already has three prayers chosen.
 */
#include "core/errors.h"
#include "core/json.h"
#include "data/models/azan_settings.h"

#include <QtTest>

using namespace vorela;

namespace {

const IranCity kTehran{QStringLiteral("تهران"), QStringLiteral("تهران"), 35.6893, 51.3896};
const IranCity kShiraz{QStringLiteral("شیراز"), QStringLiteral("فارس"), 29.5918, 52.5837};

// Json::parse runs first, so the inputs here are well-formed JSON and a refusal comes from
// fromJson.
AzanSettings read(const char *json) { return AzanSettings::fromJson(Json::parse(json)); }
// Comparing the dumped text, not the Json value, makes the order of the keys part of the check.
QString dump(const AzanSettings &settings) { return QString::fromStdString(settings.toJson().dump()); }

} // namespace

class TestAzanSettings : public QObject
{
    Q_OBJECT
private slots:
    // Unset members are written as null and not left out. The three default prayers do not make
    // the settings active, since enabled starts as false.
    void defaultWritesEveryKeyInOrder()
    {
        const AzanSettings settings;
        QVERIFY(!settings.isActive());
        QCOMPARE(dump(settings), QStringLiteral(R"({"enabled":false,"city":null,"prayers":["fajr","dhuhr","maghrib"],)"
                                                R"("soundId":null,"soundTitle":null,"soundPath":null})"));
    }

    void fullRecordRoundTrips()
    {
        AzanSettings settings;
        settings.enabled = true;
        settings.city = kTehran;
        settings.prayers = {Prayer::maghrib, Prayer::fajr}; // the set keeps the order members were added in
        settings.soundId = QStringLiteral("device");
        settings.soundTitle = QStringLiteral("اذان من");
        settings.soundPath = QStringLiteral("/home/u/Documents/sounds/device_1.mp3");
        // The prayers come out as maghrib, fajr, the order they were added in, not the order of
        // the day. Persian text is written as it is, without escapes.
        QCOMPARE(dump(settings),
                 QStringLiteral(R"({"enabled":true,"city":{"name":"تهران","province":"تهران","lat":35.6893,)"
                                R"("lng":51.3896},"prayers":["maghrib","fajr"],"soundId":"device",)"
                                R"("soundTitle":"اذان من","soundPath":"/home/u/Documents/sounds/device_1.mp3"})"));
        QCOMPARE(AzanSettings::fromJson(settings.toJson()), settings);
    }

    // An absent member, a null and an empty list must all end in the same empty settings.
    void readsAbsentAndNullAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty map") << QByteArray("{}");
        QTest::newRow("all null") << QByteArray(R"({"enabled":null,"city":null,"prayers":null,"soundId":null,)"
                                                R"("soundTitle":null,"soundPath":null})");
        QTest::newRow("empty list") << QByteArray(R"({"prayers":[]})");
    }
    void readsAbsentAndNullAsEmpty()
    {
        QFETCH(QByteArray, json);
        const AzanSettings settings = read(json.constData());
        QCOMPARE(settings.enabled, false);
        QVERIFY(!settings.city);
        QVERIFY(settings.prayers.isEmpty()); // not the default's three
        QVERIFY(!settings.soundId && !settings.soundTitle && !settings.soundPath);
        QVERIFY(!settings.isActive());
    }

    // The second dhuhr is dropped without an error and the first keeps its place, so three entries
    // give dhuhr, fajr.
    void repeatedPrayerIsReadOnce()
    {
        const AzanSettings settings = read(R"({"prayers":["dhuhr","fajr","dhuhr"]})");
        QCOMPARE(settings.prayers, (PrayerSet{Prayer::dhuhr, Prayer::fajr}));
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not a map") << QByteArray("[]");
        // fajr is valid, but one unknown name refuses the whole record; the good entries are not
        // kept on their own.
        QTest::newRow("unknown prayer") << QByteArray(R"({"prayers":["fajr","asr"]})");
        // Prayer names are matched exactly, including their case.
        QTest::newRow("prayer name in other case") << QByteArray(R"({"prayers":["Fajr"]})");
        QTest::newRow("prayer not a text") << QByteArray(R"({"prayers":[0]})");
        QTest::newRow("prayers not a list") << QByteArray(R"({"prayers":"fajr"})");
        // Null is read as false, but a text is not converted, even when it says true.
        QTest::newRow("enabled as text") << QByteArray(R"({"enabled":"true"})");
        // A city may be null or absent as a whole. Once it is given, it has to be complete.
        QTest::newRow("city without name") << QByteArray(R"({"city":{"province":"تهران","lat":35.6,"lng":51.4}})");
        QTest::newRow("city lat as text") << QByteArray(R"({"city":{"name":"a","province":"b","lat":"35","lng":51}})");
        QTest::newRow("city not a map") << QByteArray(R"({"city":"تهران"})");
        QTest::newRow("sound path a number") << QByteArray(R"({"soundPath":3})");
    }
    void refuses()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(FormatError, read(json.constData()));
    }

    // Each inactive row fails one of the three conditions while the other two hold: switched on, a
    // city, at least one prayer. No row sets a sound, so being active does not depend on one.
    void isActive_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hasCity");
        QTest::addColumn<PrayerSet>("prayers");
        QTest::addColumn<bool>("active");
        QTest::newRow("on, city, one prayer") << true << true << PrayerSet{Prayer::maghrib} << true;
        QTest::newRow("on, city, no prayers") << true << true << PrayerSet{} << false;
        QTest::newRow("on, no city") << true << false << PrayerSet{Prayer::fajr} << false;
        QTest::newRow("off") << false << true << PrayerSet{Prayer::fajr} << false;
    }
    void isActive()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, hasCity);
        QFETCH(PrayerSet, prayers);
        QFETCH(bool, active);
        AzanSettings settings;
        settings.enabled = enabled;
        if (hasCity)
            settings.city = kTehran;
        settings.prayers = prayers;
        QCOMPARE(settings.isActive(), active);
    }

    void copyWithReplacesOnlyWhatIsGiven()
    {
        AzanSettings base;
        base.city = kTehran;
        base.soundId = QStringLiteral("42");
        base.soundTitle = QStringLiteral("صدای ۴۲");
        base.soundPath = QStringLiteral("/s/42.mp3");

        // With no changes given, the copy equals the original in all compared members.
        QCOMPARE(base.copyWith({}), base);

        const AzanSettings changed = base.copyWith({.enabled = true, .city = kShiraz, .prayers = PrayerSet{}});
        QCOMPARE(changed.enabled, true);
        QCOMPARE(changed.city, kShiraz);
        // An empty PrayerSet counts as given and replaces the three defaults. Leaving the member
        // out would have kept them.
        QVERIFY(changed.prayers.isEmpty());
        QCOMPARE(changed.soundPath, base.soundPath);

        // Sound members: an empty inner value clears, a text replaces, an untouched member keeps.
        const AzanSettings sound = base.copyWith(
            {.soundId = std::optional<QString>{}, .soundTitle = QStringLiteral("تازه"), .soundPath = std::nullopt});
        // std::optional<QString>{} fills the outer optional with an empty inner one, which means
        // given and cleared.
        QVERIFY(!sound.soundId);
        QCOMPARE(sound.soundTitle, QStringLiteral("تازه"));
        // A bare std::nullopt empties the outer optional instead, the same as leaving the member
        // out. So it does not clear the path, which stays /s/42.mp3.
        QCOMPARE(sound.soundPath, base.soundPath);
        QCOMPARE(sound.city, base.city);
    }
};

QTEST_GUILESS_MAIN(TestAzanSettings)
#include "tst_azan_settings.moc"
