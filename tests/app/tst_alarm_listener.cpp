/*
 * Checks how AlarmListener turns sets of ringing alarms into page pushes, with no QML involved. A
 * test passes onRinging the full set ringing at that moment; the listener answers with
 * pushRequested, which Presenter records as an open page. Closing a recorded page hands its number
 * back through pageClosed, and that may push a waiting alarm within the same call. The checks
 * therefore read the recorded pages straight after each step, without an event loop.
 */
#include "app/alarm_listener.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vorela;
using Screen = AlarmListener::Screen;

// Lets Screen be stored in a QVariant, which the addColumn and QFETCH of the data-driven test rely
// on.
Q_DECLARE_METATYPE(AlarmListener::Screen)

namespace {
RingingAlarm alarm(int id, const QString &payload = {})
{
    // The map holds only a title, "t2" for id 2; the id that Presenter reads from the pushed map
    // is put there by the listener.
    return {id, payload, {{QStringLiteral("title"), QStringLiteral("t%1").arg(id)}}};
}

// Records what the listener pushes, as the QML root would show it.
struct Presenter
{
    explicit Presenter(AlarmListener &listener)
    {
        listener.setPresenterReady(true);
        // The lambda keeps this, so a Presenter must stay at one address for as long as the
        // listener can emit.
        QObject::connect(&listener, &AlarmListener::pushRequested,
                         [this](int page, Screen screen, const QVariantMap &a) {
                             open.append({page, a.value(QStringLiteral("id")).toInt(), screen});
                         });
    }
    struct Page
    {
        int page;
        int alarm;
        Screen screen;
    };
    QList<Page> open;
    QList<int> alarms() const
    {
        QList<int> ids;
        for (const Page &p : open)
            ids << p.alarm;
        return ids;
    }
    void closeTop(AlarmListener &listener)
    {
        // Taken off before pageClosed, which may append the next page during the call; removing
        // the last entry afterwards would drop that new page instead.
        const Page top = open.takeLast();
        listener.pageClosed(top.page);
    }
    void close(AlarmListener &listener, int alarmId)
    {
        for (int i = 0; i < open.size(); ++i) {
            if (open[i].alarm == alarmId) {
                const int page = open.takeAt(i).page;
                listener.pageClosed(page);
                return;
            }
        }
        // QFAIL returns from this helper only: the test is marked failed, but its method goes on
        // with the next line.
        QFAIL("no such page");
    }
};
} // namespace

class TestAlarmListener : public QObject
{
    Q_OBJECT
private slots:
    void screenByPayload_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<Screen>("screen");
        QTest::newRow("azan") << R"({"type":"azan","prayer":"fajr"})" << Screen::Azan;
        QTest::newRow("birthday") << R"({"type":"birthday"})" << Screen::Birthday;
        QTest::newRow("task alarm has no type") << R"({"taskId":"t1","day":"2026-01-02"})" << Screen::Task;
        // One space is enough to miss the match: the payload is compared as text, not read as
        // JSON.
        QTest::newRow("space after the colon") << R"({"type": "azan"})" << Screen::Task;
        QTest::newRow("other type") << R"({"type":"reminder"})" << Screen::Task;
        QTest::newRow("first match counts") << R"({"type":"birthday","x":{"type":"azan"}})" << Screen::Birthday;
        QTest::newRow("no payload") << QString() << Screen::Task;
    }
    void screenByPayload()
    {
        QFETCH(QString, payload);
        QFETCH(Screen, screen);
        QCOMPARE(AlarmListener::screenFor(payload), screen);
    }

    void ringingTogetherShowsOneAfterAnother()
    {
        AlarmListener listener(nullptr);
        Presenter shown(listener);
        listener.onRinging({alarm(1), alarm(2, R"({"type":"azan"})")});
        QCOMPARE(shown.alarms(), QList<int>{1});
        // The same set again (another alarm's event) pushes nothing new.
        listener.onRinging({alarm(1), alarm(2, R"({"type":"azan"})")});
        QCOMPARE(shown.alarms(), QList<int>{1});
        shown.closeTop(listener);
        QCOMPARE(shown.alarms(), QList<int>{2});
        QCOMPARE(shown.open.first().screen, Screen::Azan);
        shown.closeTop(listener);
        QVERIFY(shown.open.isEmpty());
        QCOMPARE(listener.openPages(), 0);
    }

    void laterAlarmGoesOnTopAtOnce()
    {
        AlarmListener listener(nullptr);
        Presenter shown(listener);
        listener.onRinging({alarm(1)});
        listener.onRinging({alarm(1), alarm(3)});
        // The extra parentheses keep the comma in the braces from splitting the macro's argument.
        QCOMPARE(shown.alarms(), (QList<int>{1, 3}));
        // Closing the lower one while the other is on top.
        shown.close(listener, 1);
        QCOMPARE(shown.alarms(), QList<int>{3});
    }

    void ringingAgainAfterStoppingShowsAgain()
    {
        AlarmListener listener(nullptr);
        Presenter shown(listener);
        QSignalSpy started(&listener, &AlarmListener::alarmStarted);
        listener.onRinging({alarm(5)});
        shown.closeTop(listener);
        // The empty set ends alarm 5, so the next set counts it as new: a second page and a second
        // alarmStarted.
        listener.onRinging({});
        listener.onRinging({alarm(5)}); // snoozed, rings again
        QCOMPARE(shown.alarms(), QList<int>{5});
        QCOMPARE(started.count(), 2);
    }

    // An alarm that stops while it waits behind another screen gets none; one that stopped and rang again
    // while waiting is shown once, not twice.
    void waitingAlarmThatStoppedIsSkipped()
    {
        AlarmListener listener(nullptr);
        Presenter shown(listener);
        listener.onRinging({alarm(1), alarm(2), alarm(3)});
        listener.onRinging({alarm(1), alarm(3)}); // 2 stopped (its azan ended by itself)
        listener.onRinging({alarm(1)});           // 3 stopped ...
        listener.onRinging({alarm(1), alarm(3)}); // ... and rings again: pushed at once
        QCOMPARE(shown.alarms(), (QList<int>{1, 3}));
        // Closing 3 must not bring it back from its first wait, and closing 1 must not bring up 2,
        // which waited but has stopped.
        shown.close(listener, 3);
        shown.close(listener, 1);
        QVERIFY(shown.open.isEmpty());
        QCOMPARE(listener.openPages(), 0);
    }

    void nothingIsPushedWithoutAPresenter()
    {
        AlarmListener listener(nullptr);
        QSignalSpy pushed(&listener, &AlarmListener::pushRequested);
        listener.onRinging({alarm(1)});
        QCOMPARE(pushed.count(), 0);
        listener.setPresenterReady(true);
        // Alarm 1 was already ringing before the presenter was ready, so only 2 is new here and
        // the count is 1, not 2.
        listener.onRinging({alarm(1), alarm(2)});
        QCOMPARE(pushed.count(), 1);
        QCOMPARE(pushed.at(0).at(2).toMap().value("id").toInt(), 2);
        QCOMPARE(pushed.at(0).at(2).toMap().value("title").toString(), QStringLiteral("t2"));
    }

    void followsItsSource()
    {
        // Declared before the listener, so it is destroyed after it.
        RingingSource source;
        AlarmListener listener(nullptr);
        Presenter shown(listener);
        listener.setSource(&source);
        emit source.ringingChanged({alarm(9, R"({"type":"birthday"})")});
        QCOMPARE(shown.alarms(), QList<int>{9});
        QCOMPARE(shown.open.first().screen, Screen::Birthday);
    }
};

QTEST_GUILESS_MAIN(TestAlarmListener)
#include "tst_alarm_listener.moc"
