// The assistant tab in a real window (offscreen) against the development service: an example chip plans a task
// that the today screen beside it shows at once and a second store of the account gets at its next sync; the
// card's cancel deletes it; a new chat empties the conversation. Against the scripted server: a long history
// opens at its end, and a flood of tiny deltas ends as one reply, told to the list at most once a frame, with
// the list at its end. With VORELA_SCREENSHOT_DIR set (scripts/screenshots
// runs it under Xvfb) it saves pictures of a fresh chat and of a conversation with cards, dark and light.

#include "core/theme/app_colors.h"
#include "core/theme/palette.h"
#include "data/repositories/planner_repository.h"
#include "state/assistant/assistant_chat.h"
#include "state/assistant/chat_change_card.h"
#include "state/shared/planner_controller.h"
#include "state/shared/services.h"
#include "state/today/today_model.h"

#include "client_rig.h"
#include "dev_service_process.h"
#include "future_wait.h"
#include "screen_rig.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QElapsedTimer>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using namespace vorela::testing;

namespace {

const QString kPhone = QStringLiteral("09121234567");

struct Stage
{
    test::DevServiceProcess service;
    std::unique_ptr<ScreenRig> rig;
    QQuickWindow *window = nullptr;
    AssistantChat *chat = nullptr;
    TodayModel *today = nullptr;

    bool start(int width)
    {
        if (!service.start({QStringLiteral("--stream-delay"), QStringLiteral("1")})) {
            qWarning().noquote() << service.error();
            return false;
        }
        // The service plans by its own clock: the screens see the same day.
        rig = std::make_unique<ScreenRig>(QDateTime::currentDateTime());
        qputenv("VORELA_API_BASE_URL", service.origin().toUtf8());
        test::signInToDevService(rig->services().api(), rig->services().tokens(), kPhone);
        window = rig->show(R"(
            Row {
                anchors.fill: parent
                AssistantScreen { objectName: "assistant"; width: parent.width * 0.6; height: parent.height }
                TodayScreen { objectName: "today"; width: parent.width * 0.4; height: parent.height }
            })",
                           width, 760);
        if (!window)
            return false;
        chat = rig->find(QStringLiteral("assistant"))->property("chat").value<AssistantChat *>();
        today = rig->find(QStringLiteral("today"))->property("model").value<TodayModel *>();
        return chat && today;
    }

    QQuickItem *visible(const QString &name) const
    {
        for (QQuickItem *item : rig->findAll(name)) {
            if (item->isVisible())
                return item;
        }
        return nullptr;
    }
    QQuickItem *chip(const QString &prompt) const
    {
        for (QQuickItem *item : rig->findAll(QStringLiteral("exampleChip"))) {
            if (item->property("text").toString() == prompt)
                return item;
        }
        return nullptr;
    }
    static void click(QQuickItem *item) { QMetaObject::invokeMethod(item, "clicked"); }
    bool sendAndWait(const QString &text)
    {
        if (!chat->send(text))
            return false;
        return QTest::qWaitFor([this] { return !chat->pending(); }, 10000);
    }
};

QStringList todayTitles(const TodayModel &model, const PlannerController &planner)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QString id = model.data(model.index(i), TodayModel::TaskIdRole).toString();
        if (const Task *task = planner.state().taskById(id))
            out << task->title;
    }
    return out;
}

} // namespace

class TestAssistantScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { prepareQuickTests(); }
    void chipPlansAndCardCancels();
    void floodOfDeltasEndsAtTheEnd();
    void screenshots();
};

void TestAssistantScreen::chipPlansAndCardCancels()
{
    Stage stage;
    QVERIFY(stage.start(1100));
    QTRY_VERIFY(stage.visible(QStringLiteral("assistantExamples")));
    QVERIFY(!stage.visible(QStringLiteral("chatTopBar")));

    // The chips are list delegates, made once the row is laid out for its width.
    QQuickItem *chip = nullptr;
    QTRY_VERIFY((chip = stage.chip(QStringLiteral("یک ساعت پیش ورزش کردم"))));
    Stage::click(chip);
    QTRY_VERIFY(stage.chat->pending());
    QVERIFY(!stage.visible(QStringLiteral("assistantExamples")));
    QTRY_VERIFY_WITH_TIMEOUT(!stage.chat->pending(), 10000);

    // The card stands in the reply, and the task on the today screen, done.
    QTRY_VERIFY(stage.visible(QStringLiteral("changeCard")));
    auto *card = stage.visible(QStringLiteral("changeCard"))->property("state").value<ChatChangeCard *>();
    QVERIFY(card && card->live());
    QCOMPARE(card->title(), QStringLiteral("ورزش"));
    const QString taskId = card->taskId();
    PlannerController &planner = stage.rig->planner();
    QTRY_COMPARE(todayTitles(*stage.today, planner), QStringList{"ورزش"});
    QCOMPARE(planner.state().taskById(taskId)->progressOn(QDate::currentDate()).status, TaskStatus::done);
    QVERIFY(stage.visible(QStringLiteral("chatTopBar")));

    // Another store of the account gets it at its sync, as the service stored it.
    test::ClientRig other(stage.service.origin());
    test::signInToDevService(other.api, other.tokens, kPhone);
    PlannerRepository otherRepository(other.api, other.store);
    QVERIFY(test::waitFor(otherRepository.sync()));
    QVERIFY(otherRepository.task(taskId));
    QCOMPARE(otherRepository.task(taskId)->title, QStringLiteral("ورزش"));

    // Cancel on the card: gone from the planner and the today screen, the card greyed without buttons.
    QQuickItem *cancel = stage.visible(QStringLiteral("cardCancel"));
    QVERIFY(cancel);
    Stage::click(cancel);
    QTRY_VERIFY(!card->live());
    QVERIFY(todayTitles(*stage.today, planner).isEmpty());
    QVERIFY(!stage.visible(QStringLiteral("cardCancel")));
    QVERIFY(!stage.visible(QStringLiteral("cardEdit")));

    // A new chat, after its question, empties the list; the greeting and the chips come back.
    Stage::click(stage.visible(QStringLiteral("newChatButton")));
    QTRY_VERIFY(stage.visible(QStringLiteral("confirmAccept")));
    Stage::click(stage.visible(QStringLiteral("confirmAccept")));
    QTRY_VERIFY(!stage.chat->hasBubbles());
    QTRY_VERIFY(stage.visible(QStringLiteral("assistantExamples")));
    QVERIFY(stage.visible(QStringLiteral("greeting")));
}

void TestAssistantScreen::floodOfDeltasEndsAtTheEnd()
{
    constexpr int kDeltas = 100000;
    ScreenRig rig(QDateTime(QDate(2025, 3, 21), QTime(9, 0)));
    QByteArray history = "[";
    for (int i = 0; i < 40; ++i)
        history += QByteArray(i ? "," : "") + R"({"role":")" + (i % 2 ? "assistant" : "user")
                   + R"(","content":"پیام شماره )" + QByteArray::number(i) + R"( از گفت‌وگوی پیشین"})";
    history += "]";
    QByteArray stream;
    stream.reserve(kDeltas * 24);
    for (int i = 0; i < kDeltas; ++i)
        stream += i % 50 == 49 ? "data: {\"delta\":\"\\n\"}\n\n" : "data: {\"delta\":\"ب\"}\n\n";
    rig.server().setHandler([&](const test::TestHttpServer::Request &request,
                                const test::TestHttpServer::ExchangePtr &exchange) {
        if (request.path == "/sync") {
            exchange->reply(200, R"({"tasks":[],"categories":[],"serverTime":"2025-01-01T00:00:00.000Z"})");
        } else if (request.path == "/ai/history" && request.method == "GET") {
            exchange->reply(200, history);
        } else if (request.path == "/ai/chat") {
            exchange->beginStream();
            exchange->sendChunk(stream);
            exchange->endStream();
        } else {
            exchange->reply(404, "{}");
        }
    });
    QQuickWindow *window = rig.show(R"(AssistantScreen { objectName: "assistant"; anchors.fill: parent })", 900, 700);
    QVERIFY(window);
    auto *chat = rig.find(QStringLiteral("assistant"))->property("chat").value<AssistantChat *>();
    QQuickItem *list = rig.find(QStringLiteral("assistantList"));
    QVERIFY(chat && list);

    // The history opens at its newest message.
    QTRY_COMPARE(chat->bubbles()->rowCount(), 40);
    const auto where = [list] {
        return QStringLiteral("contentY %1, height %2, contentHeight %3, originY %4, visible %5")
            .arg(list->property("contentY").toDouble())
            .arg(list->height())
            .arg(list->property("contentHeight").toDouble())
            .arg(list->property("originY").toDouble())
            .arg(list->isVisible());
    };
    // Both at once: until the delegates have their heights the short list is at its beginning and its end alike.
    QTRY_VERIFY2(list->property("atYEnd").toBool() && !list->property("atYBeginning").toBool(), qPrintable(where()));

    int changes = 0;
    connect(chat->bubbles(), &QAbstractItemModel::dataChanged, this, [&] { ++changes; });
    QElapsedTimer timer;
    timer.start();
    QVERIFY(chat->send(QStringLiteral("یک پاسخ بلند بده")));
    QTRY_VERIFY_WITH_TIMEOUT(!chat->pending(), 60000);
    const qint64 elapsed = timer.elapsed();

    const int row = chat->bubbles()->rowCount() - 1;
    QCOMPARE(chat->bubbles()->roleAt(row), QStringLiteral("assistant"));
    QString expected;
    for (int i = 0; i < kDeltas; ++i)
        expected += i % 50 == 49 ? QStringLiteral("\n") : QStringLiteral("ب");
    QCOMPARE(chat->bubbles()->textAt(row), expected.trimmed());
    // At most one change a frame (16 ms), and one for the end.
    QVERIFY2(changes <= elapsed / 16 + 2, qPrintable(QStringLiteral("%1 changes in %2 ms").arg(changes).arg(elapsed)));
    // The reply shows to its end: the last bubble's bottom sits on the list's bottom margin, however late its
    // text was laid out.
    const auto shortOfEnd = [list, row] {
        QQuickItem *last = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, last), Q_ARG(int, row));
        if (!last)
            return 1e9;
        const qreal bottom = last->mapToItem(list, QPointF(0, last->height())).y();
        return bottom - (list->height() - list->property("bottomMargin").toDouble());
    };
    QTRY_VERIFY2_WITH_TIMEOUT(std::abs(shortOfEnd()) < 1, qPrintable(where() + QStringLiteral(", short by %1").arg(shortOfEnd())), 30000);
    QVERIFY(list->property("moving").toBool() == false);
}

void TestAssistantScreen::screenshots()
{
    const QString dir = qEnvironmentVariable("VORELA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("set VORELA_SCREENSHOT_DIR to save screenshots");
    Stage stage;
    QVERIFY(stage.start(1280));
    QTRY_VERIFY(stage.visible(QStringLiteral("assistantExamples")));
    auto shoot = [&](const QString &name) {
        for (const bool light : {false, true}) {
            AppColors::instance().setPalette(light ? AppPalette::lightPalette() : AppPalette::dark());
            QTest::qWait(400);
            QVERIFY(stage.rig->grab(dir + "/" + name + (light ? "-light.png" : "-dark.png")));
        }
        AppColors::instance().setPalette(AppPalette::dark());
    };
    shoot(QStringLiteral("assistant-fresh"));

    QVERIFY(stage.sendAndWait(QStringLiteral("یک ساعت پیش ورزش کردم")));
    QVERIFY(stage.sendAndWait(QStringLiteral("ورزش را حذف کن")));
    QVERIFY(stage.sendAndWait(QStringLiteral("هر روز ساعت ۱۰ شب کتاب بخونم")));
    QVERIFY(stage.sendAndWait(QStringLiteral("فردا ساعت ۷ صبح بیدارم کن")));
    QTest::qWait(600);
    shoot(QStringLiteral("assistant-chat"));
}

QTEST_MAIN(TestAssistantScreen)
#include "tst_assistant_screen.moc"
