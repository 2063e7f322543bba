// The search page in a right-to-left window: the field takes the keys at once, the hint, the results of
// both spaces with their count, the clear button, and a tap opening the task on its next day.

#include "core/theme/app_colors.h"
#include "core/theme/palette.h"
#include "core/utils/dates.h"
#include "state/search/task_search_model.h"

#include "planner_screen.h"
#include "screen_rig.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using namespace vorela::testing;

namespace {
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
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        m_model = screenModel<TaskSearchModel>(*m_rig);
        QVERIFY(m_model);
    }
    void cleanup()
    {
        m_model = nullptr;
        m_rig.reset();
    }

    void typingSearchesBothSpaces()
    {
        QQuickItem *field = m_rig->find(QStringLiteral("searchField"));
        QTRY_VERIFY(field->hasActiveFocus());
        QVERIFY(m_rig->find(QStringLiteral("searchHint"))->isVisible());
        QVERIFY(!m_rig->find(QStringLiteral("clearSearch"))->isVisible());
        for (const QChar c : QStringLiteral("نماز"))
            QTest::sendKeyEvent(QTest::KeyAction::Click, field->window(), Qt::Key_unknown, c, Qt::NoModifier);
        QCOMPARE(m_model->query(), QStringLiteral("نماز"));
        QCOMPARE(m_model->view(), QStringLiteral("results"));
        QTRY_VERIFY(m_rig->find(QStringLiteral("result_t-prayer")));
        QCOMPARE(m_rig->find(QStringLiteral("searchCount"))->property("text").toString(), QStringLiteral("۱ کار پیدا شد"));

        field->setProperty("text", QStringLiteral("درس دینی")); // the study task, with its space tag
        QTRY_VERIFY(m_rig->find(QStringLiteral("result_t-study")));
        QVERIFY(m_rig->find(QStringLiteral("result_t-study"))->findChild<QQuickItem *>(QStringLiteral("spaceTag"))->isVisible());

        QVERIFY(QMetaObject::invokeMethod(m_rig->find(QStringLiteral("clearSearch")), "clicked"));
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(m_model->view(), QStringLiteral("hint"));
    }

    void tapOpensTheTaskOnItsNextDay()
    {
        m_rig->find(QStringLiteral("searchField"))->setProperty("text", QStringLiteral("دندانپزشکی"));
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = m_rig->find(QStringLiteral("result_t-dentist"))) != nullptr);
        QTRY_VERIFY(card->width() > 0); // laid out once the list is shown
        const QPointF centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
        QTest::mouseClick(card->window(), Qt::LeftButton, {}, centre.toPoint());
        const QVariantMap request = m_rig->editorRequests().value(0).toMap();
        QCOMPARE(request.value(QStringLiteral("taskId")).toString(), QStringLiteral("t-dentist"));
        QCOMPARE(request.value(QStringLiteral("dayKey")).toString(), dateKey(kSaturday.addDays(5)));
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
