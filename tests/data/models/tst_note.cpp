/*
 * Checks Note's JSON form, how its kind is parsed and labelled, and that an edited copy keeps its
 * identity. Notes are built directly or read from JSON, then compared whole or field by field. An
 * unrecognised kind falls back to an ordinary note, while the other fields tested are strict and
 * raise FormatError when absent or malformed.
 */
#include "data/models/json_fields.h"
#include "data/models/note.h"
#include "json_support.h"

#include <QtTest>

using vorela::Note;
using vorela::NoteKind;
using vorela::testing::jsonDump;
using vorela::testing::jsonKeys;
using vorela::testing::parseJson;

namespace {
// The last argument is 5 milliseconds, so a round trip that dropped fractions of a second would
// fail. Without a time zone argument the time is local.
const QDateTime written(QDate(2025, 3, 1), QTime(21, 15, 0, 5));
}

class TestNote : public QObject
{
    Q_OBJECT
private slots:
    void roundTripAndKeyOrder()
    {
        const Note note{QStringLiteral("n1"), NoteKind::mistake, QStringLiteral("2025-03-01"), QString::fromUtf16(u"دیر خوابیدم"),
                        written, std::nullopt};
        const vorela::Json out = note.toJson();
        QCOMPARE(jsonKeys(out), QStringList({"id", "kind", "date", "text", "writtenAt", "deletedAt"}));
        // A note that is not deleted still writes the key, with null as its value.
        QVERIFY(out["deletedAt"].is_null());
        QCOMPARE(out["kind"], vorela::Json("mistake"));
        QVERIFY(Note::fromJson(out) == note);
        // The first round trip covered an unset deletedAt; this one covers a set one, a day after
        // writing.
        const Note deleted = note.copyWith({.deletedAt = written.addDays(1)});
        QVERIFY(Note::fromJson(deleted.toJson()) == deleted);
    }

    void kinds_data()
    {
        QTest::addColumn<QByteArray>("kind");
        // The expected kind travels as an int, which Qt Test can store in a table without the enum
        // being registered as a metatype.
        QTest::addColumn<int>("expected");
        QTest::newRow("mistake") << QByteArray(R"("mistake")") << int(NoteKind::mistake);
        QTest::newRow("note") << QByteArray(R"("note")") << int(NoteKind::note);
        // Matching is case-sensitive, so "Mistake" is an unknown kind and reads as an ordinary
        // note.
        QTest::newRow("capital") << QByteArray(R"("Mistake")") << int(NoteKind::note);
        QTest::newRow("null") << QByteArray("null") << int(NoteKind::note);
        QTest::newRow("number") << QByteArray("1") << int(NoteKind::note);
    }
    void kinds()
    {
        QFETCH(QByteArray, kind);
        QFETCH(int, expected);
        vorela::Json map = parseJson(R"({"id":"n","date":"2025-03-01","text":"t","writtenAt":"2025-03-01T10:00:00Z"})");
        QCOMPARE(int(Note::fromJson(map).kind), int(NoteKind::note)); // no kind at all
        // Assigning through the key adds it, since the base map was first read without any kind.
        map["kind"] = parseJson(kind);
        QCOMPARE(int(Note::fromJson(map).kind), expected);
    }

    void labels()
    {
        QCOMPARE(vorela::noteKindLabel(NoteKind::note), QString::fromUtf16(u"یادداشت\u200cهای روزانه"));
        QCOMPARE(vorela::noteKindLabel(NoteKind::mistake), QString::fromUtf16(u"اشتباهات روزانه"));
    }

    void refusesHostileMaps_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::newRow("list") << QByteArray("[]");
        QTest::newRow("no id") << QByteArray(R"({"date":"2025-03-01","text":"t","writtenAt":"2025-03-01T10:00:00Z"})");
        QTest::newRow("no date") << QByteArray(R"({"id":"n","text":"t","writtenAt":"2025-03-01T10:00:00Z"})");
        // "1403" is too short to hold a full date key.
        QTest::newRow("short date") << QByteArray(R"({"id":"n","date":"1403","text":"t","writtenAt":"2025-03-01T10:00:00Z"})");
        QTest::newRow("no text") << QByteArray(R"({"id":"n","date":"2025-03-01","writtenAt":"2025-03-01T10:00:00Z"})");
        QTest::newRow("text a number") << QByteArray(R"({"id":"n","date":"2025-03-01","text":5,"writtenAt":"2025-03-01T10:00:00Z"})");
        QTest::newRow("no writtenAt") << QByteArray(R"({"id":"n","date":"2025-03-01","text":"t"})");
        // The number is 2025-03-01T10:00:00Z in epoch milliseconds, but times are accepted only as
        // text.
        QTest::newRow("writtenAt a number") << QByteArray(R"({"id":"n","date":"2025-03-01","text":"t","writtenAt":1740823200000})");
        QTest::newRow("deletedAt not a time") << QByteArray(R"({"id":"n","date":"2025-03-01","text":"t","writtenAt":"2025-03-01T10:00:00Z","deletedAt":"x"})");
    }
    void refusesHostileMaps()
    {
        QFETCH(QByteArray, map);
        QVERIFY_THROWS_EXCEPTION(vorela::FormatError, Note::fromJson(parseJson(map)));
    }

    void copyWithKeepsIdentity()
    {
        const Note note{QStringLiteral("n1"), NoteKind::mistake, QStringLiteral("2025-03-01"), QStringLiteral("a"), written, std::nullopt};
        // Only the text is named, so the kind must stay mistake and not fall back to its default.
        const Note edited = note.copyWith({.text = QStringLiteral("b")});
        QCOMPARE(edited.text, QStringLiteral("b"));
        QCOMPARE(edited.id, note.id);
        QCOMPARE(edited.kind, note.kind);
        QCOMPARE(edited.date, note.date);
        QCOMPARE(edited.writtenAt, note.writtenAt);
        QVERIFY(!edited.isDeleted());
    }
};

QTEST_GUILESS_MAIN(TestNote)
#include "tst_note.moc"
