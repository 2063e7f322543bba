// The assistant tab's state over a real planner and store against the scripted loopback server: a reply's text
// and task changes handled one at a time, however the lines arrive; every way a reply fails; a sign-out in the
// middle of one; the history around a send; the service's switch; and the change cards with their schedule line.

#include "core/display_text.h"
#include "data/api/api_texts.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/planner_repository.h"
#include "state/assistant/assistant_chat.h"
#include "state/assistant/assistant_texts.h"
#include "state/assistant/chat_change_card.h"
#include "state/shared/planner_controller.h"
#include "state/shared/planner_reminders.h"
#include "state/shared/space_controller.h"
#include "state/shared/sync_revision.h"

#include "client_rig.h"
#include "test_http_server.h"

#include <QPromise>
#include <QSignalSpy>
#include <QtTest>

using namespace vorela;
using namespace vorela::test;

namespace {

// Runs the assistant chat with its real planner, store and repositories against a scripted
// loopback server, and checks the bubbles, messages and requests that come out. Fixture wires
// these together and keeps hold of the server's exchanges, so a test decides when a sync, a
// history answer or a piece of a reply arrives. Reminder planning and the timers are under the
// test's control too, which makes the states between two steps visible. A typical test opens the
// chat, sends a message, waits for the stream, feeds it event lines, and then compares bubbles and
// planner. The schedule text and the change cards are tested directly, without a reply.
const char kEmptySync[] = R"({"tasks":[],"categories":[],"notes":[],"transactions":[],"books":[],"serverTime":"2026-01-01T00:00:00.000Z"})";

// The strings go in unescaped, so a title must hold no quote or backslash. Anything in extra lands
// inside the object after startTime and has to begin with its own comma.
QByteArray taskJson(const char *id, const char *title, const char *extra = "")
{
    return QByteArray(R"({"id":")") + id + R"(","space":"daily","title":")" + title
        + R"(","date":"2026-12-15","startTime":"08:30")" + extra + "}";
}

// The blank line at the end closes the event. The failure rows leave it off on purpose to get half
// a line.
QByteArray changeLine(const char *action, const QByteArray &task)
{
    return QByteArray(R"(data: {"action":")") + action + R"(","task":)" + task + "}\n\n";
}

// The delta is not escaped: a quote, a backslash or a line break in it would make a broken event
// instead of text.
QByteArray textLine(const QString &delta)
{
    return "data: {\"delta\":\"" + delta.toUtf8() + "\"}\n\n";
}

// Reminder planning that finishes only when the test says so, to see what happens while a change is applied.
class HeldReminders final : public PlannerReminders
{
public:
    // With hold off the future is already finished on return. With hold on, the promise is kept in
    // held, shared because QPromise cannot be copied and has to outlive this call until releaseOne
    // finishes it.
    QFuture<void> reschedule(const std::vector<Task> &, const QHash<QString, QString> &) override
    {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        if (!hold) {
            promise->finish();
            return promise->future();
        }
        held.push_back(promise);
        return promise->future();
    }
    void showStopwatch(const Task &, std::chrono::seconds, const QDateTime &) override {}
    void hideStopwatch(const QString &) override {}
    // Finishes the oldest planning; held must not be empty. Finishing comes before erasing, so if
    // a continuation starts another planning at once, that one is added at the back and the erase
    // still removes the finished one.
    void releaseOne()
    {
        held.front()->finish();
        held.erase(held.begin());
    }
    // Read when reschedule is called: changing it does not finish plannings that are already held.
    bool hold = false;
    std::vector<std::shared_ptr<QPromise<void>>> held;
};

// The order of the members matters, as they are destroyed in reverse: the chat goes before the
// planner and content it points to, those go before the repository and the rig, and the server
// goes last.
struct Fixture
{
    TestHttpServer server;
    std::unique_ptr<ClientRig> rig;
    ManualClock clock{QDateTime(QDate(2026, 12, 15), QTime(9, 0))};
    std::unique_ptr<PlannerRepository> repository;
    std::unique_ptr<SpaceController> spaces;
    SyncRevision revision;
    HeldReminders reminders;
    std::unique_ptr<PlannerController> planner;
    std::unique_ptr<ContentRepository> content;
    std::unique_ptr<AssistantChat> chat;
    // Borrowed: the timer itself is handed over as a unique_ptr, so this pointer is good only
    // while its new owner keeps it. The same holds for syncWait.
    ManualOneShotTimer *debounce = nullptr;
    ManualOneShotTimer *syncWait = nullptr;

    TestHttpServer::ExchangePtr chatExchange;
    TestHttpServer::ExchangePtr historyExchange;
    // Sync requests left unanswered while holdSyncs is set, in order of arrival.
    QList<TestHttpServer::ExchangePtr> heldSyncs;
    // The answer to a history request, read when the request comes, so a test that needs another
    // one sets it before open.
    QByteArray history = "[]";
    bool holdHistory = false;
    bool holdSyncs = false;
    int historyRequests = 0;
    int chatRequests = 0;
    QByteArray chatBody;

    // The handlers and timer factories capture this, so the fixture has to stay where it was
    // built.
    Fixture()
    {
        // The handler is in place before the rig is given the server's address, so that no request
        // can arrive without a script.
        server.setHandler([this](const TestHttpServer::Request &request, const TestHttpServer::ExchangePtr &exchange) {
            if (request.path == "/sync") {
                if (holdSyncs)
                    heldSyncs << exchange;
                else
                    exchange->reply(200, kEmptySync);
            } else if (request.path == "/ai/history" && request.method == "GET") {
                ++historyRequests;
                if (holdHistory)
                    historyExchange = exchange;
                else
                    exchange->reply(200, history);
            } else if (request.path == "/ai/chat") {
                ++chatRequests;
                chatBody = request.body;
                chatExchange = exchange;
                // The response is opened at once but carries no events yet; the test adds them
                // through chatExchange and ends or cuts the stream itself.
                exchange->beginStream();
            } else {
                exchange->reply(404, "{}");
            }
        });
        rig = std::make_unique<ClientRig>(server.origin());
        rig->signIn();
        LocalStore *store = &rig->store;
        // The generation is passed as a function, so the repository reads the store's present
        // value at each call, not one fixed here. The plain store pointer stays valid because the
        // rig is destroyed after the repository.
        repository = std::make_unique<PlannerRepository>(rig->api, rig->store,
                                                         [store] { return store->generation(); }, clock);
        spaces = std::make_unique<SpaceController>(rig->store);
        PlannerController::Options options;
        options.clock = &clock;
        options.makeTimer = [this](const QString &purpose) {
            // Manual timers do not run out by themselves, so no debounced sync can slip into a
            // test; a test can still ask whether one is active.
            auto timer = std::make_unique<ManualOneShotTimer>(purpose);
            if (purpose == QLatin1String("debounce"))
                debounce = timer.get();
            return timer;
        };
        planner = std::make_unique<PlannerController>(*repository, *spaces, revision, reminders, options);
        content = std::make_unique<ContentRepository>(rig->api, rig->store);
        AssistantChat::Backend backend{content.get(), &rig->store, [this](const QString &purpose) {
                                           auto timer = std::make_unique<ManualOneShotTimer>(purpose);
                                           syncWait = timer.get();
                                           return timer;
                                       }};
        chat = std::make_unique<AssistantChat>(backend);
        chat->setPlanner(planner.get());
        chat->setSpaces(spaces.get());
    }

    // An unavailable chat loads no history, so there is nothing to wait for then. On a timeout
    // QTRY_VERIFY marks the test as failed but returns only from this helper, not from the test
    // that called it.
    void open(bool available = true)
    {
        chat->setAvailable(available);
        chat->start();
        if (available)
            QTRY_VERIFY(chat->loaded());
    }
    // The old exchange is dropped first, otherwise the one from an earlier reply would end the
    // wait at once. False means that send refused the text or that no chat request came within
    // five seconds.
    bool sendAndWaitForStream(const QString &text)
    {
        chatExchange.reset();
        if (!chat->send(text))
            return false;
        return QTest::qWaitFor([this] { return chatExchange != nullptr; }, 5000);
    }
    ChatBubbles &bubbles() { return *chat->bubbles(); }
    // One "role:text" entry for each row, so a single comparison covers the order, the speakers
    // and the exact text, spaces included.
    QStringList roles()
    {
        QStringList out;
        for (int i = 0; i < bubbles().rowCount(); ++i)
            out << bubbles().roleAt(i) + ":" + bubbles().textAt(i);
        return out;
    }
    // Gives "action:id" for the changes of a row, and an empty list for a row that has none.
    QStringList changeIds(int row)
    {
        QStringList out;
        if (const ChatChanges *changes = bubbles().changesAt(row)) {
            for (const ChatTaskChange &change : changes->changes())
                out << change.action + ":" + change.task.id;
        }
        return out;
    }
};

Task scheduled(TaskRepeat repeat, QList<int> weekdays, const QString &date, std::optional<QString> start,
               ReminderType reminder)
{
    Task task;
    task.id = QStringLiteral("t");
    task.title = QStringLiteral("کار");
    task.repeat = repeat;
    task.weekdays = std::move(weekdays);
    task.date = date;
    task.startTime = std::move(start);
    task.reminderType = reminder;
    return task;
}

} // namespace

class TestAssistantChat : public QObject
{
    Q_OBJECT
private slots:
    void scheduleText_data();
    void scheduleText();
    void cardFollowsThePlanner();
    void changesHandledOneAtATime();
    void failedReplies_data();
    void failedReplies();
    void signOutDuringAReply();
    void historyGoesBeforeASend();
    void switchTurnedOnLater();
    void sendRules();
    void syncWaitedForAtMostSixSeconds();
    void newChat();
};

void TestAssistantChat::scheduleText_data()
{
    // Weekdays count from Saturday as 0, so {5, 0} reads Thursday, then Saturday: the stored order
    // is kept, not sorted.
    QTest::addColumn<Task>("task");
    QTest::addColumn<QString>("text");
    // 2025-03-21 is a Friday, 1 Farvardin 1404.
    QTest::newRow("weekly in stored order")
        << scheduled(TaskRepeat::weekly, {5, 0}, "2025-03-21", std::nullopt, ReminderType::none)
        << QStringLiteral("هر پنجشنبه، شنبه");
    // Only 0 to 6 name a day. From {7, 3, -1} just the 3 is left, which is Tuesday.
    QTest::newRow("weekly, 7 and -1 left out")
        << scheduled(TaskRepeat::weekly, {7, 3, -1}, "2025-03-21", std::nullopt, ReminderType::none)
        << QStringLiteral("هر سه\u200Cشنبه");
    // A daily task shows no date, though one is stored.
    QTest::newRow("daily at a time with an alarm")
        << scheduled(TaskRepeat::daily, {}, "2025-03-21", QStringLiteral("07:05"), ReminderType::alarm)
        << QStringLiteral("هر روز ساعت ۰۷:۰۵ ⏰");
    QTest::newRow("once with a notification")
        << scheduled(TaskRepeat::none, {}, "2025-03-21", QStringLiteral("18:00"), ReminderType::notification)
        << QStringLiteral("جمعه ۱ فروردین ساعت ۱۸:۰۰ 🔔");
    // Four days after Friday 1 Farvardin is Tuesday 5 Farvardin; with no time and no reminder the
    // text ends there.
    QTest::newRow("once, nothing else") << scheduled(TaskRepeat::none, {}, "2025-03-25", std::nullopt, ReminderType::none)
                                        << QStringLiteral("سه\u200Cشنبه ۵ فروردین");
    // Month 13 gives no day text, but the time is still written, with the space that would have
    // parted the two.
    QTest::newRow("a date that does not read")
        << scheduled(TaskRepeat::none, {}, "2025-13-45", QStringLiteral("09:00"), ReminderType::none)
        << QStringLiteral(" ساعت ۰۹:۰۰");
}

void TestAssistantChat::scheduleText()
{
    QFETCH(Task, task);
    QFETCH(QString, text);
    QCOMPARE(chatScheduleText(task), text);
}

void TestAssistantChat::cardFollowsThePlanner()
{
    Fixture f;
    Task task = Task::fromJson(Json::parse(taskJson("t1", "نان").toStdString()));
    ChatChangeCard created;
    created.setPlanner(f.planner.get());
    created.setChange({QStringLiteral("created"), task});
    QVERIFY(!created.live()); // not in the planner yet
    QVERIFY(!created.canCancel());
    QVERIFY(created.cancel().isEmpty());

    // The card is not given its change again: it has to notice by itself that the planner now
    // holds a task with its id.
    f.planner->saveTask(task);
    QVERIFY(created.live());
    QVERIFY(created.canCancel());
    QCOMPARE(created.icon(), QStringLiteral("add_task"));
    QVERIFY(created.detail().endsWith(QStringLiteral(" — ثبت شد")));
    QCOMPARE(created.dayKey(), QStringLiteral("2026-12-15"));

    // An edit made elsewhere shows on the card.
    QVERIFY(f.planner->updateTask(task.id, [](Task current) {
        current.title = QStringLiteral("نان تازه");
        return current;
    }));
    QCOMPARE(created.title(), QStringLiteral("نان تازه"));

    // This card has the same id but an unreadable date in its own copy. It is live all the same,
    // since the planner's task is found by id.
    ChatChangeCard moved;
    moved.setPlanner(f.planner.get());
    Task badDate = task;
    badDate.date = QStringLiteral("2025-13-45");
    moved.setChange({QStringLiteral("moved"), badDate});
    QVERIFY(moved.live());
    QVERIFY(!moved.canCancel()); // only what the assistant created can be cancelled
    QVERIFY(moved.detail().endsWith(QStringLiteral(" — به\u200Cروز شد")));

    // The message names the task by its present title, not by the one in the reply.
    QCOMPARE(created.cancel(), "«" + isolated(QStringLiteral("نان تازه")) + "» لغو شد");
    QVERIFY(!created.live());
    QVERIFY(!moved.live());
    QCOMPARE(created.title(), QStringLiteral("نان")); // the reply's copy once gone
    // Cancelling leaves the task in the repository, marked as deleted. A second cancel finds
    // nothing live and returns an empty text.
    QVERIFY(f.repository->task(task.id)->isDeleted());
    QVERIFY(created.cancel().isEmpty());

    ChatChangeCard gone;
    gone.setPlanner(f.planner.get());
    gone.setChange({QStringLiteral("created"), badDate});
    QCOMPARE(gone.dayKey(), QString()); // the editor opens on today
}

void TestAssistantChat::changesHandledOneAtATime()
{
    Fixture f;
    f.open();
    QVERIFY(f.sendAndWaitForStream(QStringLiteral("  نان بخر  ")));
    // Set only once the stream is open, so that the plannings held are those of the changes below.
    f.reminders.hold = true;
    // The whole body is compared: the text is trimmed, the space is the selected one, and no other
    // field is sent.
    QCOMPARE(Json::parse(f.chatBody.toStdString()), (Json{{"message", "نان بخر"}, {"space", "daily"}}));
    QVERIFY(f.chat->pending());
    // Row 0 is the user's message and row 1 the reply, which counts as thinking until something
    // has arrived in it.
    QVERIFY(f.bubbles().data(f.bubbles().index(1), ChatBubbles::ThinkingRole).toBool());

    // Everything in one burst: the second change finds the first in the planner, since the text after the first
    // change waits until that change is stored, reloaded and planned.
    f.chatExchange->sendChunk(textLine(QStringLiteral(" باشه ")) + changeLine("created", taskJson("t1", "نان"))
                              + textLine(QStringLiteral("، ساعت")) + changeLine("updated", taskJson("t1", "نان سنگک"))
                              + textLine(QStringLiteral(" را هم گذاشتم. ")));
    // The server is done here, yet the reply stays pending until the lines already received have
    // been worked through.
    f.chatExchange->endStream();
    QTRY_COMPARE(f.changeIds(1), QStringList{"created:t1"});
    QCOMPARE(f.bubbles().textAt(1), QStringLiteral(" باشه ")); // untrimmed while it streams
    QVERIFY(!f.bubbles().data(f.bubbles().index(1), ChatBubbles::ThinkingRole).toBool());
    QCOMPARE(f.planner->state().taskById("t1")->title, QStringLiteral("نان"));
    // Gives the remaining lines time to be handled too early, which the next comparison would
    // show.
    QTest::qWait(50);
    QCOMPARE(f.changeIds(1), QStringList{"created:t1"}); // still waiting for the first change's reminders

    // Finishing the first planning lets through the next text and the second change, which then
    // waits for its own planning.
    f.reminders.releaseOne();
    QTRY_COMPARE(f.changeIds(1), (QStringList{"created:t1", "updated:t1"}));
    QCOMPARE(f.bubbles().textAt(1), QStringLiteral(" باشه ، ساعت"));
    QCOMPARE(f.planner->state().taskById("t1")->title, QStringLiteral("نان سنگک"));
    QVERIFY(f.chat->pending());

    // Now the last text and the end of the stream are handled. Only at this point is the text
    // trimmed, and only at its ends: the space before the comma stays.
    f.reminders.releaseOne();
    QTRY_VERIFY(!f.chat->pending());
    QCOMPARE(f.roles(), (QStringList{"user:نان بخر", "assistant:باشه ، ساعت را هم گذاشتم."}));
    QCOMPARE(f.planner->state().taskById("t1")->startTime, QStringLiteral("08:30"));
    QVERIFY(!f.debounce->isActive()); // a clean reply schedules no sync
}

void TestAssistantChat::failedReplies_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("ending"); // "end" or "cut"
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("bubbles");

    // failedReplies looks for this id in the lines to decide whether the planner must hold the
    // task afterwards, so rows without the change must not contain "t1".
    const QByteArray change = changeLine("created", taskJson("t1", "نان"));
    const QString reset = api_texts::communicationError();
    // The reply's bubble survives a failure here because a change was applied in it, and its text
    // keeps the trailing space. Without a change the bubble is removed, as in the next row.
    QTest::newRow("an error event after a change")
        << (textLine(QStringLiteral("باشه ")) + change + "data: {\"error\":\"سرویس خسته است\"}\n\n") << "end"
        << QStringLiteral("سرویس خسته است") << QStringList{"user:سلام", "assistant:باشه "};
    QTest::newRow("an error event alone") << QByteArray("data: {\"error\":\"نه\"}\n\n") << "end" << QStringLiteral("نه")
                                          << QStringList{"user:سلام"};
    // The event is valid JSON but a list, not an object.
    QTest::newRow("a bad event after a change") << (change + "data: [1]\n\n") << "end" << reset
                                                << QStringList{"user:سلام", "assistant:"};
    QTest::newRow("a task the reader refuses") << QByteArray("data: {\"action\":\"created\",\"task\":{\"id\":\"x\"}}\n\n")
                                               << "end" << reset << QStringList{"user:سلام"};
    // The connection closes normally, but the last event never got its blank line. That counts as
    // a failure, and the half word is not shown.
    QTest::newRow("a clean end after half a line") << (change + "data: {\"delta\":\"نی") << "end" << reset
                                                   << QStringList{"user:سلام", "assistant:"};
    QTest::newRow("a cut after a change") << (change + "data: {\"delta\":\"نی") << "cut" << reset
                                          << QStringList{"user:سلام", "assistant:"};
    // Past the reply's 100,000 characters: stopped and told, not cut without a word.
    const QByteArray half = textLine(QString(60000, QChar(0x0628)));
    // Two events of 60,000 characters make 120,000, so the second one crosses the limit. With no
    // change applied, the text does not keep the bubble.
    QTest::newRow("a reply past its size limit") << (half + half) << "end" << reset << QStringList{"user:سلام"};
}

void TestAssistantChat::failedReplies()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, ending);
    QFETCH(QString, message);
    QFETCH(QStringList, bubbles);

    Fixture f;
    f.open();
    // Listening starts before the send, so that exactly one message can be demanded for the whole
    // reply.
    QSignalSpy messages(f.chat.get(), &AssistantChat::message);
    QVERIFY(f.sendAndWaitForStream(QStringLiteral("سلام")));
    f.chatExchange->sendChunk(lines);
    if (ending == QLatin1String("cut"))
        f.chatExchange->cut();
    else
        f.chatExchange->endStream();
    QTRY_VERIFY(!f.chat->pending());
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().first().toString(), message);
    QCOMPARE(f.roles(), bubbles);
    // What was applied stays applied, and the service may have done more: a sync comes soon.
    QCOMPARE(f.planner->state().taskById("t1") != nullptr, lines.contains("\"t1\""));
    // An active debounce timer means that a sync is scheduled, unlike after a clean reply.
    QVERIFY(f.debounce->isActive());
    if (bubbles.size() == 2)
        QCOMPARE(f.changeIds(1), QStringList{"created:t1"});
}

void TestAssistantChat::signOutDuringAReply()
{
    Fixture f;
    f.open();
    QVERIFY(f.sendAndWaitForStream(QStringLiteral("دو کار")));
    f.reminders.hold = true;
    f.chatExchange->sendChunk(changeLine("created", taskJson("t1", "یک")));
    QTRY_COMPARE(f.changeIds(1), QStringList{"created:t1"});
    f.chatExchange->sendChunk(changeLine("created", taskJson("t2", "دو")));
    // Time for the second change to arrive and queue up behind the first, whose planning is still
    // held.
    QTest::qWait(30);
    f.rig->store.clearAll(); // the account signs out while the first change is being planned
    // The reply goes on from here and has to see that the account is gone. It ends without the
    // server closing the stream.
    f.reminders.releaseOne();
    QTRY_VERIFY(!f.chat->pending());
    QVERIFY(!f.repository->task("t2"));
    // Unlike after a failed reply, the assistant's bubble goes even though a change had been
    // applied in it.
    QCOMPARE(f.roles(), QStringList{"user:دو کار"});
    // No planning was started for the second change; one would still be held here.
    QVERIFY(f.reminders.held.empty());
}

void TestAssistantChat::historyGoesBeforeASend()
{
    Fixture f;
    // The steps of open are written out below because open waits for the history, which is held
    // back here.
    f.holdHistory = true;
    f.chat->setAvailable(true);
    f.chat->start();
    QTRY_VERIFY(f.historyExchange != nullptr);
    QVERIFY(!f.chat->loaded());
    QVERIFY(f.sendAndWaitForStream(QStringLiteral("تازه")));
    f.chatExchange->sendChunk(textLine(QStringLiteral("جواب")));
    f.chatExchange->endStream();
    QTRY_VERIFY(!f.chat->pending());
    // The late history has to land above the two bubbles already there, with its markup kept as
    // plain characters.
    f.historyExchange->reply(200, R"([{"role":"user","content":"قبلی"},{"role":"assistant","content":"<b>پاسخ</b>"}])");
    QTRY_VERIFY(f.chat->loaded());
    QCOMPARE(f.roles(), (QStringList{"user:قبلی", "assistant:<b>پاسخ</b>", "user:تازه", "assistant:جواب"}));
    QVERIFY(f.changeIds(1).isEmpty());
}

void TestAssistantChat::switchTurnedOnLater()
{
    Fixture f;
    f.history = R"({"not":"a list"})";
    f.open(false);
    QTest::qWait(50);
    QCOMPARE(f.historyRequests, 0);
    QVERIFY(!f.chat->loaded());
    // Turning the switch on is enough to load the history; start is not called a second time.
    f.chat->setAvailable(true);
    QTRY_VERIFY(f.chat->loaded());
    QCOMPARE(f.historyRequests, 1);
    QVERIFY(!f.chat->hasBubbles()); // a history that does not read is an empty one
    f.chat->setAvailable(false);
    f.chat->setAvailable(true);
    QTest::qWait(50);
    QCOMPARE(f.historyRequests, 1); // once per screen
}

void TestAssistantChat::sendRules()
{
    Fixture f;
    f.open();
    // A message of white space alone is refused before a bubble is added.
    QVERIFY(!f.chat->send(QStringLiteral(" \n\t ")));
    QVERIFY(!f.chat->hasBubbles());
    QVERIFY(f.sendAndWaitForStream(QStringLiteral("اول")));
    QVERIFY(!f.chat->send(QStringLiteral("دوم"))); // one reply at a time
    QCOMPARE(f.chatRequests, 1);
    // A stream that ends cleanly with no events is not a failure: its empty bubble stays.
    f.chatExchange->endStream();
    QTRY_VERIFY(!f.chat->pending());
    QCOMPARE(f.roles(), (QStringList{"user:اول", "assistant:"}));

    // A long message is cut at 1000 units, never inside a surrogate pair.
    const QString emoji = QStringLiteral("🌿");
    // The leaf takes two units, so 999 letters and the leaf make 1001. Cutting at 1000 would split
    // the pair, so the whole leaf goes and 999 remain. With 998 letters the leaf just fits and
    // only the "b" is dropped.
    QCOMPARE(AssistantChat::clamp(QString(999, QLatin1Char('a')) + emoji).size(), 999);
    QCOMPARE(AssistantChat::clamp(QString(998, QLatin1Char('a')) + emoji + "b").size(), 1000);
    QVERIFY(f.sendAndWaitForStream(QString(1500, QLatin1Char('x'))));
    QCOMPARE(QString::fromStdString(Json::parse(f.chatBody.toStdString())["message"].get<std::string>()).size(), 1000);
}

void TestAssistantChat::syncWaitedForAtMostSixSeconds()
{
    Fixture f;
    f.open();
    // Set after open, so that what is held is the sync the send asks for.
    f.holdSyncs = true;
    // Plain send, since sendAndWaitForStream would wait for a stream that cannot open yet.
    QVERIFY(f.chat->send(QStringLiteral("بعد از همگام‌سازی")));
    QTRY_COMPARE(f.heldSyncs.size(), 1);
    QTest::qWait(30);
    QCOMPARE(f.chatRequests, 0);
    QVERIFY(f.syncWait->isActive());
    QCOMPARE(f.syncWait->interval(), std::chrono::milliseconds(6000));
    f.spaces->select(Space::study); // the space is read when the stream opens
    // Stands for the six seconds running out: the message goes out although the sync has not been
    // answered.
    f.syncWait->fire();
    QTRY_COMPARE(f.chatRequests, 1);
    QCOMPARE(Json::parse(f.chatBody.toStdString())["space"], "study");
    f.heldSyncs.first()->reply(200, kEmptySync); // the late sync opens nothing more
    QTest::qWait(50);
    QCOMPARE(f.chatRequests, 1);
}

void TestAssistantChat::newChat()
{
    Fixture f;
    f.history = R"([{"role":"user","content":"قبلی"}])";
    f.open();
    QCOMPARE(f.roles(), QStringList{"user:قبلی"});
    int deletes = 0;
    bool refuse = true;
    // Replaces the fixture's whole script. The lambda refers to refuse and deletes themselves, so
    // changing refuse below changes the next answer.
    f.server.setHandler([&](const TestHttpServer::Request &request, const TestHttpServer::ExchangePtr &exchange) {
        if (request.method == "DELETE" && request.path == "/ai/history") {
            ++deletes;
            exchange->reply(refuse ? 503 : 200, refuse ? R"({"message":"بعداً"})" : "{}");
        } else {
            exchange->reply(404, "{}");
        }
    });
    QSignalSpy messages(f.chat.get(), &AssistantChat::message);
    f.chat->newChat();
    QTRY_COMPARE(messages.size(), 1);
    // The service's own words are shown and the bubbles stay. Taking the message out empties the
    // spy, so the next wait for size 1 needs a new message.
    QCOMPARE(messages.takeFirst().first().toString(), QStringLiteral("بعداً"));
    QCOMPARE(f.roles(), QStringList{"user:قبلی"});
    refuse = false;
    f.chat->newChat();
    QTRY_COMPARE(messages.size(), 1);
    QCOMPARE(messages.takeFirst().first().toString(), assistant_texts::kNewChatStarted);
    QVERIFY(!f.chat->hasBubbles());
    // One request for each call: the refused one was not repeated by itself.
    QCOMPARE(deletes, 2);
}

// Gives the event loop that the network and the QTRY waits need, without a GUI. The moc include is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAssistantChat)
#include "tst_assistant_chat.moc"
