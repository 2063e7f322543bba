// The today screen in a right-to-left window over a real store: the day's list and progress card, stepping
// days, the refresh that syncs (button and F5), the new-task button and the confetti of a task turned done.
// With VORELA_SCREENSHOT_DIR set it saves pictures of a realistic day and of the progress card's small tree
// as a day goes on, in both palettes.

#include "core/theme/app_colors.h"
#include "core/theme/palette.h"
#include "core/utils/dates.h"
#include "services/progress/progress_texts.h"
#include "services/tree/tree_stage.h"
#include "state/shared/planner_actions.h"
#include "state/shared/planner_controller.h"
#include "state/today/today_model.h"
#include "state/today/today_texts.h"

#include "planner_screen.h"
#include "screen_rig.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using namespace vorela::testing;

namespace {
const QDate kSaturday(2025, 10, 11);
const QDate kToday(2025, 10, 15); // a Wednesday
} // namespace

class TestTodayScreen : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        testing::installQmlWarningGuard();
        m_rig = std::make_unique<ScreenRig>(QDateTime(kToday, QTime(10, 20)));
        QVERIFY(showOnRealisticWeek(*m_rig, kSaturday, kToday,
                                    R"(TodayScreen { objectName: "screen"; anchors.fill: parent })", 520, 900));
        m_model = screenModel<TodayModel>(*m_rig);
        QVERIFY(m_model);
    }
    void cleanup()
    {
        m_model = nullptr;
        m_rig.reset();
    }

    void showsTheDayWithPinnedTasksFirst()
    {
        QCOMPARE(m_model->shownDay(), kToday);
        QVERIFY(m_model->isToday());
        QVERIFY(m_rig->find(QStringLiteral("progressCard"))->isVisible());
        QVERIFY(!m_rig->find(QStringLiteral("emptyDay"))->isVisible());
        // Two pinned tasks under their label, then the rest.
        QCOMPARE(m_model->data(m_model->index(0), TodayModel::KindRole).toString(), QStringLiteral("pinnedLabel"));
        QCOMPARE(m_model->data(m_model->index(3), TodayModel::KindRole).toString(), QStringLiteral("otherLabel"));
        QVERIFY(m_rig->find(QStringLiteral("taskRow_t-call")));
        QVERIFY(!m_rig->find(QStringLiteral("taskRow_t-study"))); // the other space
    }

    // A start on a day without tasks makes no progress card and no tile; the first task of the day brings both,
    // following the day from then on, and the card stays made when the day is empty again.
    void anEmptyDayGainsItsCardAndTileWithTheFirstTask()
    {
        m_model = nullptr;
        m_rig.reset(); // one registry at a time
        m_rig = std::make_unique<ScreenRig>(QDateTime(kToday, QTime(10, 20)));
        QVERIFY(m_rig->show(R"(TodayScreen { objectName: "screen"; anchors.fill: parent })", 520, 900));
        QQuickItem *card = m_rig->find(QStringLiteral("progressCard"));
        QVERIFY(card && !card->isVisible());
        QVERIFY(m_rig->find(QStringLiteral("emptyDay"))->isVisible());
        QVERIFY(!m_rig->find(QStringLiteral("doneCount")));

        Task added = makeTask(QStringLiteral("t-new"), QString::fromUtf8("تازه"));
        added.date = dateKey(kToday);
        m_rig->planner().saveTask(added);
        QTRY_VERIFY(m_rig->find(QStringLiteral("taskRow_t-new")));
        QTRY_VERIFY(card->isVisible());
        QVERIFY(!m_rig->find(QStringLiteral("emptyDay"))->isVisible());
        auto *model = screenModel<TodayModel>(*m_rig);
        QQuickItem *count = m_rig->find(QStringLiteral("doneCount"));
        QVERIFY(count && count->isVisible());
        QCOMPARE(count->property("text").toString(), model->countText());
        QCOMPARE(m_rig->find(QStringLiteral("taskRow_t-new"))->property("dayKey").toString(), dateKey(kToday));

        m_rig->planner().deleteTask(QStringLiteral("t-new"));
        QTRY_VERIFY(!card->isVisible());
        QVERIFY(m_rig->find(QStringLiteral("emptyDay"))->isVisible());
        QCOMPARE(m_rig->find(QStringLiteral("progressCard")), card);
    }

    void steppingDaysAndBackToToday()
    {
        // The button is made the first time another day shows.
        QQuickItem *back = m_rig->find(QStringLiteral("backToToday"));
        QVERIFY(!back || !back->isVisible());
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("nextDay")), "clicked"));
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("nextDay")), "clicked"));
        QCOMPARE(m_model->shownDay(), kToday.addDays(2));
        QVERIFY((back = m_rig->find(QStringLiteral("backToToday"))) && back->isVisible());
        QCOMPARE(m_rig->find(QStringLiteral("dayTitle"))->property("text").toString(), iranWeekdayName(6));
        QVERIFY(QMetaObject::invokeMethod(back, "clicked"));
        QCOMPARE(m_model->shownDay(), kToday);
        QVERIFY(!back->isVisible());
    }

    void newTaskButtonOpensTheEditorOnTheShownDay()
    {
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("previousDay")), "clicked"));
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("newTaskButton")), "clicked"));
        const QVariantList requests = m_rig->editorRequests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].toMap().value(QStringLiteral("dayKey")).toString(), QStringLiteral("2025-10-14"));
        QCOMPARE(requests[0].toMap().value(QStringLiteral("taskId")).toString(), QString());
    }

    void refreshRunsTheSyncUntilItCompletes_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("button") << false;
        QTest::newRow("F5") << true;
    }
    void refreshRunsTheSyncUntilItCompletes()
    {
        QFETCH(bool, byKey);
        auto *actions = m_rig->find(QStringLiteral("screen"))->property("actions").value<PlannerActions *>();
        QVERIFY(actions);
        m_rig->holdSyncs(true);
        const qsizetype before = m_rig->server().requests.size();
        if (byKey) {
            QQuickWindow *window = m_rig->find(QStringLiteral("screen"))->window();
            window->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(window));
            QTest::keyClick(window, Qt::Key_F5);
        } else {
            QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("refreshButton")), "clicked"));
        }
        QVERIFY(actions->isRefreshing());
        QTRY_COMPARE(m_rig->server().requests.size(), before + 1);
        QVERIFY(m_rig->find(QStringLiteral("refreshIndicator"))->isVisible());
        m_rig->release();
        QTRY_VERIFY(!actions->isRefreshing());
        QVERIFY(!m_rig->find(QStringLiteral("refreshIndicator"))->isVisible());
    }

    void aTaskTurnedDoneBurstsConfettiOnce()
    {
        QQuickItem *confetti = m_rig->find(QStringLiteral("todayConfetti"));
        QQuickItem *row = m_rig->find(QStringLiteral("taskRow_t-call"));
        QVERIFY(confetti && row);
        // The task has a one-box checklist: ticking it finishes the day.
        QQuickItem *tick = nullptr;
        for (QQuickItem *each : m_rig->findAll(QStringLiteral("checkBox0"))) {
            if (row->isAncestorOf(each))
                tick = each;
        }
        QVERIFY(tick);
        QSignalSpy turnedDone(row, SIGNAL(done()));
        QTest::mouseClick(tick->window(), Qt::LeftButton, {},
                          tick->mapToScene(QPointF(tick->width() / 2, tick->height() / 2)).toPoint());
        QCOMPARE(m_rig->planner().state().taskById(QStringLiteral("t-call"))->progressOn(kToday).status,
                 TaskStatus::done);
        QCOMPARE(turnedDone.count(), 1);
        QVERIFY(confetti->property("bursting").toBool());
        // The same row stays; ticking the done task takes it back and is no new completion.
        QCOMPARE(m_rig->find(QStringLiteral("taskRow_t-call")), row);
        QTest::mouseClick(tick->window(), Qt::LeftButton, {},
                          tick->mapToScene(QPointF(tick->width() / 2, tick->height() / 2)).toPoint());
        QCOMPARE(turnedDone.count(), 1);
        QCOMPARE(m_rig->planner().state().taskById(QStringLiteral("t-call"))->progressOn(kToday).status,
                 TaskStatus::none);
    }

    // Set VORELA_SCREENSHOT_DIR to keep pictures of the day in both palettes.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("VORELA_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("set VORELA_SCREENSHOT_DIR to save screenshots");
        for (const bool light : {false, true}) {
            AppColors::instance().setPalette(light ? AppPalette::lightPalette() : AppPalette::dark());
            QTest::qWait(2200); // the tree grows to its percent over 1.8 s
            QVERIFY(m_rig->grab(dir + (light ? QStringLiteral("/today-light.png") : QStringLiteral("/today-dark.png"))));
        }
        AppColors::instance().setPalette(AppPalette::dark());
    }

    // Set VORELA_SCREENSHOT_DIR to keep pictures of the progress card's tree from an empty day to a full one,
    // in both palettes.
    void treeCardScreenshots()
    {
        const QString dir = qEnvironmentVariable("VORELA_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("set VORELA_SCREENSHOT_DIR to save screenshots");
        QByteArray cards;
        for (const int done : {0, 1, 4, 7}) {
            const double percent = 100.0 * done / 7;
            const TreeStage &stage = TreeStage::of(percent);
            const auto quoted = [](const QString &text) { return "\"" + text.toUtf8() + "\""; };
            cards += "TodayProgressCard { width: parent.width; percent: " + QByteArray::number(percent)
                     + "; countText: " + quoted(toPersianDigits(QString::number(done)) + today_texts::countMiddle
                                                + toPersianDigits(QStringLiteral("7")) + today_texts::countSuffix)
                     + "; percentText: " + quoted(toPersianDigits(QString::number(qRound(percent))) + progress_texts::percentSign)
                     + "; stageLine: " + quoted(stage.emoji + today_texts::stageMiddle + stage.name) + " }\n";
        }
        m_model = nullptr;
        m_rig = std::make_unique<ScreenRig>(QDateTime(kToday, QTime(10, 20)));
        QVERIFY(m_rig->show("Column { anchors.fill: parent; anchors.margins: 16; spacing: 12\n" + cards + "}", 520, 580));
        for (const bool light : {false, true}) {
            AppColors::instance().setPalette(light ? AppPalette::lightPalette() : AppPalette::dark());
            QTest::qWait(2200); // the trees grow to their percents over 1.8 s
            QVERIFY(m_rig->grab(dir + (light ? QStringLiteral("/today-tree-light.png") : QStringLiteral("/today-tree-dark.png"))));
        }
        AppColors::instance().setPalette(AppPalette::dark());
    }

private:
    std::unique_ptr<ScreenRig> m_rig;
    TodayModel *m_model = nullptr;
};

QTEST_MAIN(TestTodayScreen)
#include "tst_today_screen.moc"
