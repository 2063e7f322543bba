/*
 * Checks the value side of the alarm code, with no engine or clock: the id hash, the payload text,
 * the ring screen read from that text, the three request builders and the set of ringing alarms.
 * Builders derive an id with stableId and write a payload, and ringScreenFor later picks a screen
 * from that same text. The tables therefore compare exact ids and exact strings, so a change in
 * either shows up here. QTest runs each table-driven test once per row of its _data slot.
 */
#include "services/alarm/alarm_payload.h"
#include "services/alarm/alarm_request.h"
#include "services/alarm/stable_id.h"

#include <QtTest>

using namespace vorela;

// QTest keeps table cells by meta type, so the enum and the optional are declared before they
// serve as column types.
Q_DECLARE_METATYPE(vorela::RingScreen)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestAlarmRequest : public QObject
{
    Q_OBJECT
private slots:
    void stableIdValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        // Raw FNV-1a with the top bit cleared.
        QTest::newRow("empty: 0x811C9DC5") << QString() << 18652613;
        // 0xE40C292C is 3826002220; without the top bit (2147483648) it is 1678518572, which fits
        // a non-negative int.
        QTest::newRow("a: 0xE40C292C") << QStringLiteral("a") << 1678518572;
        QTest::newRow("abc: top bit already clear") << QStringLiteral("abc") << 440920331;
        QTest::newRow("foobar: 0xBF9CF968") << QStringLiteral("foobar") << 1067252072;
        // The same key gives the birthday request its id in azanAndBirthdayBuilders.
        QTest::newRow("birthday key") << QStringLiteral("birthday-alarm") << 510804976;
        // Hashes the UTF-8 bytes, not UTF-16 units or Latin-1.
        QTest::newRow("Persian with a non-joiner") << QStringLiteral("سه‌شنبه") << 1699890605;
    }
    void stableIdValues()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(stableId(text), expected);
    }

    // The text is compared character by character because ringScreenFor depends on its spacing: a
    // space after the colon in the type field already turns an azan into a Task.
    void payloadTexts_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("expected");
        QTest::newRow("task: taskId then day, no type")
            << taskAlarmPayload(QStringLiteral("t-1"), QDate(2025, 3, 21)) << "{\"taskId\":\"t-1\",\"day\":\"2025-03-21\"}";
        QTest::newRow("task: quote and backslash escaped")
            << taskAlarmPayload(QStringLiteral("a\"b\\c"), QDate(2025, 3, 1)) << "{\"taskId\":\"a\\\"b\\\\c\",\"day\":\"2025-03-01\"}";
        QTest::newRow("azan: type first, Persian as is")
            << azanAlarmPayload(QStringLiteral("fajr"), QStringLiteral("تهران"), QStringLiteral("05:12"))
            << QStringLiteral("{\"type\":\"azan\",\"prayer\":\"fajr\",\"city\":\"تهران\",\"time\":\"05:12\"}");
        QTest::newRow("birthday: age is a number")
            << birthdayAlarmPayload(30) << "{\"type\":\"birthday\",\"age\":30}";
    }
    void payloadTexts()
    {
        QFETCH(QString, payload);
        QFETCH(QString, expected);
        QCOMPARE(payload, expected);
    }

    // Azan and Birthday need their exact type text; whatever else comes in, even no payload at
    // all, falls back to Task.
    void ringScreenChoice_data()
    {
        QTest::addColumn<std::optional<QString>>("payload");
        QTest::addColumn<RingScreen>("expected");
        QTest::newRow("task payload") << std::optional(taskAlarmPayload("t", QDate(2025, 1, 1))) << RingScreen::Task;
        QTest::newRow("azan payload")
            << std::optional(azanAlarmPayload("maghrib", "قم", "18:02")) << RingScreen::Azan;
        QTest::newRow("birthday payload") << std::optional(birthdayAlarmPayload(7)) << RingScreen::Birthday;
        QTest::newRow("absent") << std::optional<QString>() << RingScreen::Task;
        QTest::newRow("empty object") << std::optional<QString>("{}") << RingScreen::Task;
        QTest::newRow("space after colon") << std::optional<QString>("{\"type\": \"azan\"}") << RingScreen::Task;
        QTest::newRow("other word") << std::optional<QString>("{\"type\":\"azan_test\"}") << RingScreen::Task;
        QTest::newRow("not json") << std::optional<QString>("type azan") << RingScreen::Task;
    }
    void ringScreenChoice()
    {
        QFETCH(std::optional<QString>, payload);
        QFETCH(RingScreen, expected);
        QCOMPARE(ringScreenFor(payload), expected);
    }

    void payloadReading_data()
    {
        QTest::addColumn<std::optional<QString>>("payload");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << std::optional<QString>() << "{}";
        QTest::newRow("empty text") << std::optional<QString>("") << "{}";
        QTest::newRow("broken") << std::optional<QString>("{\"taskId\":") << "{}";
        // Valid JSON that is not an object is treated like broken text, so callers get an object
        // to read from.
        QTest::newRow("array") << std::optional<QString>("[1,2]") << "{}";
        QTest::newRow("number") << std::optional<QString>("5") << "{}";
        // Key order must survive parsing: a parser that sorted its keys would put age before type
        // and fail this row.
        QTest::newRow("object") << std::optional(birthdayAlarmPayload(40)) << "{\"type\":\"birthday\",\"age\":40}";
    }
    void payloadReading()
    {
        QFETCH(std::optional<QString>, payload);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(parseAlarmPayload(payload).dump()), expected);
    }

    void taskBuilder()
    {
        // 00:05 with a 10-minute offset fires the evening before; the request still belongs to its day.
        const TaskAlarmInput input{QStringLiteral("t-9"), QStringLiteral("ورزش"), QDate(2025, 3, 21),
                                   QDateTime(QDate(2025, 3, 20), QTime(23, 55)), QStringLiteral("بدنه"),
                                   kDefaultAlarmSound};
        const AlarmRequest request = taskAlarmRequest(input);
        // The key takes the day field, not the date of the firing instant, which here would give
        // t-9|2025-03-20.
        QCOMPARE(request.id, stableId(QStringLiteral("t-9|2025-03-21")));
        QCOMPARE(request.notice.title, QStringLiteral("⏰ ورزش"));
        QCOMPARE(request.notice.body, QStringLiteral("بدنه"));
        QCOMPARE(request.soundPath, std::optional(kDefaultAlarmSound));
        QVERIFY(request.loop);
        QCOMPARE(request.staleWindow(), std::chrono::microseconds(std::chrono::seconds(1800)));
        QCOMPARE(request.payload, std::optional<QString>("{\"taskId\":\"t-9\",\"day\":\"2025-03-21\"}"));
        QCOMPARE(taskAlarmRequest(input), request);

        const AlarmRequest later = request.withAt(request.at.addSecs(300));
        QVERIFY(later != request);
        // Putting the old instant back gives an equal request, so withAt changed nothing else;
        // request itself stays untouched and can still be compared.
        QCOMPARE(later.withAt(request.at), request);
        QCOMPARE(request.withId(5).withId(request.id), request);
    }

    void azanAndBirthdayBuilders()
    {
        // The time is passed in Latin and in Persian digits; the notice body must show the Persian
        // form.
        const AlarmRequest azan = azanAlarmRequest({QStringLiteral("dhuhr"), QStringLiteral("اذان ظهر"),
                                                    QStringLiteral("اصفهان"), QDate(2025, 6, 1),
                                                    QDateTime(QDate(2025, 6, 1), QTime(12, 1)),
                                                    QStringLiteral("12:01"), QStringLiteral("۱۲:۰۱")});
        QCOMPARE(azan.id, stableId(QStringLiteral("azan|dhuhr|2025-06-01")));
        QCOMPARE(azan.notice.title, QStringLiteral("🕌 اذان ظهر"));
        QCOMPARE(azan.notice.body, QStringLiteral("به افق اصفهان • ساعت ۱۲:۰۱"));
        QCOMPARE(azan.soundPath, std::optional(kDefaultAzanSound));
        QVERIFY(!azan.loop);
        QCOMPARE(azan.staleWindow(), std::chrono::microseconds(std::chrono::seconds(300)));
        QCOMPARE(ringScreenFor(azan.payload), RingScreen::Azan);

        const AlarmRequest birthday = birthdayAlarmRequest(
            {QDateTime(QDate(2025, 8, 1), QTime(9, 0)), QStringLiteral("تولد"), QStringLiteral("مبارک"), 31});
        // This key holds no date, so birthday requests share one id, and setting a new one in the
        // engine replaces the one pending.
        QCOMPARE(birthday.id, stableId(QStringLiteral("birthday-alarm")));
        QCOMPARE(birthday.soundPath, std::optional(kBirthdaySound));
        // 43200 s is 12 hours: an alarm for 09:00 may still ring at 21:00.
        QCOMPARE(birthday.staleWindow(), std::chrono::microseconds(std::chrono::seconds(43200)));
        QCOMPARE(ringScreenFor(birthday.payload), RingScreen::Birthday);
    }

    // Three requests with the ids 4, 4 and 9 leave two members. The second 4 has another instant,
    // so the last comparison shows that the constructor keeps the first of two duplicates.
    void ringingSetKeysById()
    {
        AlarmRequest first;
        first.id = 4;
        first.notice.title = QStringLiteral("first");
        AlarmRequest other = first;
        other.id = 9;
        const RingingAlarms ringing({first, first.withAt(QDateTime::currentDateTime()), other});
        QCOMPARE(ringing.size(), 2);
        QVERIFY(ringing.containsId(4));
        QVERIFY(ringing.containsId(9));
        QVERIFY(!ringing.containsId(5));
        QCOMPARE(*ringing.find(4), first);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include follows because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAlarmRequest)
#include "tst_alarm_request.moc"
