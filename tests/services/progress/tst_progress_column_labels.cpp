/*
 * Checks which columns get a label for the progress report and what it says. One list mixes usable
 * columns with ones that must be left out, and progressColumnLabels is asked for two spaces in
 * turn.
 */
#include "services/progress/column_labels.h"

#include <QtTest>
#include <vector>

using vorela::Category;
using vorela::Space;

namespace {

// Times are optional texts such as 06:00; leaving one out makes a column without a full time span.
Category column(const char *id, const QString &title, std::optional<QString> start, std::optional<QString> end,
    Space space = Space::daily)
{
    Category c;
    c.id = QString::fromLatin1(id);
    c.title = title;
    c.space = space;
    c.startTime = start;
    c.endTime = end;
    return c;
}

} // namespace

class TestColumnLabels : public QObject
{
    Q_OBJECT
private slots:
    void labelsOfTimedColumnsOfTheSpace()
    {
        std::vector<Category> columns = {
            column("morning", QStringLiteral("صبح"), "06:00", "12:00"),
            column("blank", QStringLiteral("  "), "12:00", "18:30"),
            column("open", QStringLiteral("بی‌زمان"), "18:00", std::nullopt),
            column("study", QStringLiteral("کلاس"), "08:00", "10:00", Space::study),
            column("gone", QStringLiteral("قدیمی"), "20:00", "24:00"),
        };
        columns[4].deletedAt = QDateTime(QDate(2025, 1, 1), QTime(0, 0));

        const vorela::ColumnLabels labels = vorela::progressColumnLabels(columns, Space::daily);
        // Of five columns two remain: "open" has no end time, "study" belongs to the other space
        // and "gone" is deleted.
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels.value("morning"), QStringLiteral("صبح"));
        QCOMPARE(labels.value("blank"), QStringLiteral("۱۲:۰۰ تا ۱۸:۳۰"));
        QCOMPARE(vorela::progressColumnLabels(columns, Space::study).value("study"), QStringLiteral("کلاس"));
    }
};

QTEST_GUILESS_MAIN(TestColumnLabels)
#include "tst_progress_column_labels.moc"
