// The search page in a right-to-left window: the field takes the keys at once, the hint, the results of
// both spaces with their count, the clear button, and a tap opening the task on its next day.

#include "core/theme/app_colors.h"
#include "core/theme/palette.h"
#include "core/utils/dates.h"
#include "state/search/task_search_model.h"
#include "state/shared/planner_controller.h"

#include "planner_screen.h"
#include "screen_rig.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Drives the search screen through a rig whose clock is fixed inside a prepared week, and checks
// both the QML items and the model behind them. Before each test a fresh rig, window and model are
// set up, and cleanup drops them, so planner changes made in one test do not reach the next.
// Queries go in at the search field, the model turns them into rows, and the tests wait for the
// result cards, found by object names built from task ids. Taps are checked through the editor
// requests the rig records.
Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using namespace vorela::testing;

namespace {
// The Saturday passed to the rig as the week's start; kToday is the Wednesday four days later.
const QDate kSaturday(2025, 10, 11);
const QDate kToday(2025, 10, 15);
} // namespace

class TestTaskSearchScreen : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        testing::installQmlWarningGuard();
        m_rig = std::make_unique<ScreenRig>(QDateTime(kToday, QTime(10, 20)));
        QQuickWindow *window = showOnRealisticWeek(
            *m_rig, kSaturday, kToday, R"(TaskSearchScreen { objectName: "screen"; anchors.fill: parent })", 520, 900);
        QVERIFY(window);
        // Focus checks need an active window: hasActiveFocus() stays false for items in an
        // inactive one.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        m_model = screenModel<TaskSearchModel>(*m_rig);
        QVERIFY(m_model);
    }
    void cleanup()
    {
        // The model was obtained through the rig, so the raw pointer is cleared before the rig
        // goes.
        m_model = nullptr;
        m_rig.reset();
    }

    void typingSearchesBothSpaces()
    {
        QQuickItem *field = m_rig->find(QStringLiteral("searchField"));
        QTRY_VERIFY(field->hasActiveFocus());
        QVERIFY(m_rig->find(QStringLiteral("searchHint"))->isVisible());
        QVERIFY(!m_rig->find(QStringLiteral("clearSearch"))->isVisible());
        // The letters go to the window as key events, not to the field, so they arrive only if the
        // field really holds the focus.
        for (const QChar c : QStringLiteral("نماز"))
            QTest::sendKeyEvent(QTest::KeyAction::Click, field->window(), Qt::Key_unknown, c, Qt::NoModifier);
        QCOMPARE(m_model->query(), QStringLiteral("نماز"));
        QCOMPARE(m_model->view(), QStringLiteral("results"));
        QTRY_VERIFY(m_rig->find(QStringLiteral("result_t-prayer")));
        QCOMPARE(m_rig->find(QStringLiteral("searchCount"))->property("text").toString(), QStringLiteral("۱ کار پیدا شد"));

        field->setProperty("text", QStringLiteral("درس دینی")); // the study task, with its space tag
        QTRY_VERIFY(m_rig->find(QStringLiteral("result_t-study")));
        QVERIFY(m_rig->find(QStringLiteral("result_t-study"))->findChild<QQuickItem *>(QStringLiteral("spaceTag"))->isVisible());

        // Emits the button's signal directly, so this checks the handler and not the hit area.
        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("clearSearch")), "clicked"));
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(m_model->view(), QStringLiteral("hint"));
    }

    void tapOpensTheTaskOnItsNextDay()
    {
        m_rig->find(QStringLiteral("searchField"))->setProperty("text", QStringLiteral("دندانپزشکی"));
        QQuickItem *card = nullptr;
        // The macro evaluates the assignment again on each try, so card holds the item once it
        // exists.
        QTRY_VERIFY((card = m_rig->find(QStringLiteral("result_t-dentist"))) != nullptr);
        QTRY_VERIFY(card->width() > 0); // laid out once the list is shown
        const QPointF centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
        QTest::mouseClick(card->window(), Qt::LeftButton, {}, centre.toPoint());
        // With no request recorded, value(0) gives an invalid variant and an empty map, so the
        // comparisons below fail instead of crashing.
        const QVariantMap request = m_rig->editorRequests().value(0).toMap();
        QCOMPARE(request.value(QStringLiteral("taskId")).toString(), QStringLiteral("t-dentist"));
        // Saturday 11 October plus 5 is Thursday the 16th, the day after kToday.
        QCOMPARE(request.value(QStringLiteral("dayKey")).toString(), dateKey(kSaturday.addDays(5)));
    }

    // A change of the planner while results are scrolled (a task added, the next one renamed, the last one deleted)
    // leaves the list where it was, with the focused card still the same item and still focused.
    void resultsKeepTheirPlaceAcrossAPlannerChange()
    {
        // Ids are zero-padded, r00 to r29, one task per day from tomorrow on. Two neighbours share
        // an hour: r00 and r01 start at 06:00, r29 at 20:00.
        for (int i = 0; i < 30; ++i) {
            Task task = makeTask(QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')),
                                 QString::fromUtf8("مرور فصل %1").arg(i), QStringLiteral("%1:00").arg(6 + i / 2, 2, 10, QLatin1Char('0')));
            task.date = dateKey(kToday.addDays(1 + i));
            m_rig->planner().saveTask(task);
        }
        QQuickItem *field = m_rig->find(QStringLiteral("searchField"));
        field->setProperty("text", QString::fromUtf8("مرور فصل"));
        QQuickItem *list = m_rig->find(QStringLiteral("searchResults"));
        // The extra 800 pixels of content keep the scroll below within the list's range.
        QTRY_VERIFY(list->isVisible() && list->property("contentHeight").toReal() > list->height() + 800);
        // A ListView's content need not begin at 0, so the offset is counted from originY.
        list->setProperty("contentY", list->property("originY").toReal() + 800);
        QTest::qWait(20);
        const qreal scrolled = list->property("contentY").toReal();

        // The first card wholly in view takes the focus.
        QQuickItem *card = nullptr;
        int shown = -1;
        for (int i = 0; i < 30 && !card; ++i) {
            QQuickItem *candidate = m_rig->find(QStringLiteral("result_r%1").arg(i, 2, 10, QLatin1Char('0')));
            // Mapped into the list's own coordinates, a negative y means the card's top is cut off
            // by the upper edge.
            if (candidate && candidate->isVisible() && list->mapFromItem(candidate, QPointF(0, 0)).y() >= 0) {
                card = candidate;
                shown = i;
            }
        }
        // Leaves cards on both sides. At most shown is 26, so the renamed neighbour is r27 at the
        // latest and never the deleted r29.
        QVERIFY(card && shown > 2 && shown < 27);
        QQuickItem *target = nullptr; // the card's own keyboard stop
        for (QQuickItem *child : card->childItems()) {
            if (child->activeFocusOnTab())
                target = child;
        }
        QVERIFY(target);
        target->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(target->hasActiveFocus());
        // A QPointer turns null when its object is destroyed, which reveals a card that was
        // rebuilt instead of kept.
        const QPointer<QQuickItem> keptCard(card);
        const QPointer<QQuickItem> keptTarget(target);

        m_rig->planner().saveTask(makeTask(QStringLiteral("r-new"), QString::fromUtf8("مرور فصل تازه"), QStringLiteral("23:00")));
        const QString renamedId = QStringLiteral("r%1").arg(shown + 1, 2, 10, QLatin1Char('0'));
        // The new title still contains the searched words, so the task stays among the results.
        m_rig->planner().updateTask(renamedId, [](Task task) {
            task.title = QString::fromUtf8("مرور فصل دیگر");
            return task;
        });
        m_rig->planner().deleteTask(QStringLiteral("r29"));
        QTest::qWait(50);

        // 30 tasks, plus r-new, minus r29.
        QCOMPARE(m_model->rowCount(), 30);
        QVERIFY2(qAbs(list->property("contentY").toReal() - scrolled) < 1,
                 qPrintable(QString::number(list->property("contentY").toReal())));
        QVERIFY(keptCard && keptTarget);
        // Finding the same id must give the same item; a kept card reused for another task would
        // fail here.
        QCOMPARE(m_rig->find(QStringLiteral("result_r%1").arg(shown, 2, 10, QLatin1Char('0'))), keptCard.data());
        QVERIFY(keptTarget->hasActiveFocus());
        // The renamed card shows its new title in place.
        QQuickItem *renamed = m_rig->find(QStringLiteral("result_") + renamedId);
        QVERIFY(renamed);
        QCOMPARE(renamed->findChild<QQuickItem *>(QStringLiteral("resultTitle"))->property("text").toString(),
                 QString::fromUtf8("مرور فصل دیگر"));
    }

    // Set VORELA_SCREENSHOT_DIR to keep a picture of a search.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("VORELA_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("set VORELA_SCREENSHOT_DIR to save screenshots");
        m_rig->find(QStringLiteral("searchField"))->setProperty("text", QStringLiteral("ه"));
        QTest::qWait(100);
        QVERIFY(m_rig->grab(dir + QStringLiteral("/search-dark.png")));
    }

private:
    std::unique_ptr<ScreenRig> m_rig;
    TaskSearchModel *m_model = nullptr;
};

QTEST_MAIN(TestTaskSearchScreen)
#include "tst_task_search_screen.moc"
