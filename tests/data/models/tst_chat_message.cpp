/*
 * Checks that ChatMessage reads role and content from a JSON map, that isUser follows the role,
 * and that a missing or wrongly typed value raises FormatError. The refusal test is called once
 * for each row of its table.
 */
#include "data/models/chat_message.h"
#include "data/models/json_fields.h"
#include "json_support.h"

#include <QtTest>

using vorela::ChatMessage;
using vorela::testing::parseJson;

class TestChatMessage : public QObject
{
    Q_OBJECT
private slots:
    void reads()
    {
        // The map carries an extra id key, which has to be ignored without spoiling the
        // comparison.
        const ChatMessage m = ChatMessage::fromJson(parseJson(R"({"role":"assistant","content":"سلام","id":9})"));
        QVERIFY(m == (ChatMessage{QStringLiteral("assistant"), QString::fromUtf16(u"سلام")}));
        QVERIFY(!m.isUser());
        // Empty content is accepted as text, whereas null content is refused in the table below.
        QVERIFY(ChatMessage::fromJson(parseJson(R"({"role":"user","content":""})")).isUser());
    }

    void refusesHostileMaps_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::newRow("text") << QByteArray(R"("hi")");
        QTest::newRow("no role") << QByteArray(R"({"content":"x"})");
        QTest::newRow("content null") << QByteArray(R"({"role":"user","content":null})");
        QTest::newRow("content a list") << QByteArray(R"({"role":"user","content":["x"]})");
        QTest::newRow("role a number") << QByteArray(R"({"role":1,"content":"x"})");
    }
    void refusesHostileMaps()
    {
        QFETCH(QByteArray, map);
        QVERIFY_THROWS_EXCEPTION(vorela::FormatError, ChatMessage::fromJson(parseJson(map)));
    }
};

QTEST_GUILESS_MAIN(TestChatMessage)
#include "tst_chat_message.moc"
