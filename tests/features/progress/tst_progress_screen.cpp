// The progress tab in a right-to-left window over a real store and the development service: a week with tasks,
// the report asked for with "دریافت تحلیل و جمع‌بندی", streamed in, shown and saved; the chips and the custom
// range dialog. With VORELA_SCREENSHOT_DIR set it saves pictures of the week and its report in both palettes and
// of the dialog.

#include "core/theme/app_colors.h"
#include "core/theme/palette.h"
#include "core/utils/dates.h"
#include "data/local/local_store.h"
#include "state/progress/ai_report_controller.h"
#include "state/progress/progress_screen_texts.h"
#include "state/progress/progress_view_model.h"
#include "state/shared/services.h"

#include "dev_service_process.h"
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

void click(QQuickItem *item)
{
    QTest::mouseClick(item->window(), Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}
} // namespace

class TestProgressScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start({QStringLiteral("--stream-delay"), QStringLiteral("2")}), qPrintable(m_service.error()));
    }
    void init()
    {
        testing::installQmlWarningGuard();
        m_rig = std::make_unique<ScreenRig>(QDateTime(kToday, QTime(10, 20)));
        // The report comes from the development service, signed in as a test user.
        qputenv("VORELA_API_BASE_URL", m_service.origin().toUtf8());
        test::signInToDevService(m_rig->services().api(), m_rig->services().tokens(), QStringLiteral("09120000021"));
        QVERIFY(showOnRealisticWeek(*m_rig, kSaturday, kToday,
                                    R"(ProgressScreen { objectName: "screen"; anchors.fill: parent })", 560, 1500));
        m_model = screenModel<ProgressViewModel>(*m_rig);
        QVERIFY(m_model);
    }
    void cleanup()
    {
        m_model = nullptr;
        m_rig.reset();
    }

    void weekReportStreamsAndIsSaved()
    {
        QVERIFY(m_model->hasTaskDays());
        QCOMPARE(m_model->rangeTitle(), QStringLiteral("هفته ۱۹ مهر تا ۲۵ مهر"));
        QVERIFY(m_rig->find(QStringLiteral("chartCard"))->isVisible());
        QVERIFY(!m_rig->find(QStringLiteral("backToNow"))->isVisible());
        QQuickItem *ask = m_rig->find(QStringLiteral("reportAsk"));
        QVERIFY(ask && ask->isVisible());
        auto *card = m_rig->find(QStringLiteral("aiReportCard"))->property("controller").value<AiReportController *>();
        QVERIFY(card);

        click(ask);
        QTRY_VERIFY(card->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!card->isLoading(), 15000);
        QCOMPARE(card->error(), QString());
        QVERIFY(card->text().contains(QStringLiteral("گزارش پیشرفت هفته ۱۹ مهر تا ۲۵ مهر")));
        QVERIFY(m_rig->find(QStringLiteral("reportText"))->isVisible());
        QVERIFY(m_rig->find(QStringLiteral("reportRenew"))->isVisible());
        QCOMPARE(card->timeText(), QStringLiteral("همین الان"));
        const Json saved = m_rig->services().store().get(QStringLiteral("ai_reports"));
        QVERIFY(saved.contains(card->key().toStdString()));

        // Back one week and forward again: the saved report is there without asking.
        click(m_rig->find(QStringLiteral("previousRange")));
        QVERIFY(m_rig->find(QStringLiteral("backToNow"))->isVisible());
        click(m_rig->find(QStringLiteral("backToNow")));
        QTRY_VERIFY(card->hasText() && card->hasTime());
        screenshots(QStringLiteral("progress-week"));

        // The rest of the week: the chart and the rows by column.
        QQuickItem *list = m_rig->find(QStringLiteral("progressList"));
        QVERIFY(m_rig->find(QStringLiteral("byColumnCard"))->isVisible());
        QVERIFY(!m_rig->find(QStringLiteral("byWeekdayCard"))->isVisible()); // never for a week
        list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
        screenshots(QStringLiteral("progress-week-charts"));
    }

    // A bar's and a column row's tip is made on the first tap, not with the chart or the rows: tapped, it shows
    // that bar's or row's own words, and tapped again it is the same tip.
    void tipsAreMadeWhenTapped_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("tipName");
        QTest::addColumn<QString>("words"); // the model's property holding the tip's text
        QTest::newRow("bar") << "bar_4" << "barTip" << "tooltip";
        QTest::newRow("column row") << "percentRow_0" << "percentRowTip" << "caption";
    }
    void tipsAreMadeWhenTapped()
    {
        QFETCH(QString, target);
        QFETCH(QString, tipName);
        QFETCH(QString, words);
        QQuickItem *item = m_rig->find(target);
        QVERIFY(item && item->isVisible());
        QVERIFY(item->findChildren<QObject *>(tipName).isEmpty());
        const QString expected = item->property("modelData").toMap().value(words).toString();
        QVERIFY(!expected.isEmpty());
        QQuickItem *list = m_rig->find(QStringLiteral("progressList"));
        const QPointF at = item->mapToItem(list->property("contentItem").value<QQuickItem *>(), QPointF(0, 0));
        list->setProperty("contentY", std::max(0.0, at.y() - 200));
        item->window()->grabWindow(); // laid out where it was scrolled to

        click(item);
        QObject *tip = nullptr;
        QTRY_VERIFY((tip = item->findChild<QObject *>(tipName)) && tip->property("opened").toBool());
        QCOMPARE(tip->property("text").toString(), expected);
        QVERIFY(QMetaObject::invokeMethod(tip, "close"));
        QTRY_VERIFY(!tip->property("visible").toBool());
        click(item);
        QTRY_VERIFY(tip->property("opened").toBool());
        QCOMPARE(item->findChildren<QObject *>(tipName).size(), 1);
    }

    // Choosing "دلخواه" opens the dialog; cancelling keeps the week.
    void customRangeDialog()
    {
        click(m_rig->find(QStringLiteral("chip_custom")));
        QQuickItem *show = m_rig->find(QStringLiteral("rangeShow"));
        QTRY_VERIFY(show && show->isVisible());
        QVERIFY(show->isEnabled());
        screenshots(QStringLiteral("progress-range-dialog"), false);
        click(m_rig->find(QStringLiteral("rangeCancel")));
        QTRY_VERIFY(!show->isVisible());
        QCOMPARE(m_model->period(), ProgressPeriod::week);
    }

private:
    void screenshots(const QString &name, bool bothPalettes = true)
    {
        const QString dir = qEnvironmentVariable("VORELA_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        for (const bool light : {false, true}) {
            AppColors::instance().setPalette(light ? AppPalette::lightPalette() : AppPalette::dark());
            QTest::qWait(2200); // the tree grows to its percent over 1.8 s
            QVERIFY(m_rig->grab(dir + '/' + name + (light ? QStringLiteral("-light.png") : QStringLiteral("-dark.png"))));
            if (!bothPalettes)
                break;
        }
        AppColors::instance().setPalette(AppPalette::dark());
    }

    test::DevServiceProcess m_service;
    std::unique_ptr<ScreenRig> m_rig;
    ProgressViewModel *m_model = nullptr;
};

QTEST_MAIN(TestProgressScreen)
#include "tst_progress_screen.moc"
