// The music screens' song list model and their figures: durations, counts, total lengths and speeds, and the
// queue's row moves as the play queue counts them.

#include "state/song_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace vorela;

namespace {
// A song as the model takes it, a map with text keys. All values but the length follow from the
// id, so two songs made with the same arguments are equal; the in-place update test relies on
// that.
QVariantMap song(qint64 id, qint64 ms = 60'000)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("title"), QStringLiteral("t%1").arg(id)},
            {QStringLiteral("artistName"), QStringLiteral("a")}, {QStringLiteral("durationMs"), ms}};
}
QVariantList songs(std::initializer_list<qint64> ids)
{
    QVariantList list;
    for (qint64 id : ids)
        list << song(id);
    return list;
}
// Reads the ids back through the model's role, as a view would, so the row order is checked from
// outside.
QList<qint64> ids(const SongListModel &model)
{
    QList<qint64> out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.data(model.index(i), SongListModel::SongIdRole).toLongLong();
    return out;
}
} // namespace

// The figures are checked as plain functions from tables of input and text; the model tests then
// compare row order and count the signals a view would act on.
class TestSongListModel : public QObject
{
    Q_OBJECT
private slots:
    void formatDuration_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("۰:۰۰");
        // 65 s is 1 min 5 s: the seconds are padded to two digits, the leading minutes are not.
        QTest::newRow("65 s") << qint64(65'000) << QStringLiteral("۱:۰۵");
        // Whole seconds only: 59,900 ms gives 59 s, where rounding would show a full minute too
        // early.
        QTest::newRow("59.9 s truncates") << qint64(59'900) << QStringLiteral("۰:۵۹");
        // 3725 = 1 × 3600 + 2 × 60 + 5. Once there is an hour in front, the minutes are padded
        // too.
        QTest::newRow("3725 s") << qint64(3'725'000) << QStringLiteral("۱:۰۲:۰۵");
        // A length below zero shows as zero, with no minus sign.
        QTest::newRow("negative") << qint64(-5'000) << QStringLiteral("۰:۰۰");
    }
    void formatDuration()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        // The qualifier is needed: inside this class the name finds the test slot, which takes no
        // arguments and hides the free function. The same holds for speedLabel below.
        QCOMPARE(vorela::formatDuration(ms), text);
    }

    void totalLength_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        // Less than a minute still gives a text, with 0 minutes, and not an empty one.
        QTest::newRow("59 s") << qint64(59'000) << QStringLiteral("۰ دقیقه");
        QTest::newRow("45 min") << qint64(45 * 60'000) << QStringLiteral("۴۵ دقیقه");
        // A whole number of hours leaves the minutes out.
        QTest::newRow("2 h") << qint64(120 * 60'000) << QStringLiteral("۲ ساعت");
        // 125 minutes are 2 × 60 + 5; the 50 s left over are dropped, not rounded up to a sixth
        // minute.
        QTest::newRow("2 h 5 min 50 s") << qint64((125 * 60 + 50) * 1000) << QStringLiteral("۲ ساعت و ۵ دقیقه");
    }
    void totalLength()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(totalLengthText(ms), text);
    }

    void totalLengthSumsSongs()
    {
        // A length of -1 must add nothing. Summed as it stands it would make 2,699,999 ms, which
        // cuts down to 44 minutes instead of 45.
        const QVariantList list{song(1, 30 * 60'000), song(2, 15 * 60'000), song(3, -1)};
        QCOMPARE(MusicFormat::totalLength(list), QStringLiteral("۴۵ دقیقه"));
        QCOMPARE(songCountText(1), QStringLiteral("۱ آهنگ"));
        // Large counts are written without a thousands separator.
        QCOMPARE(songCountText(10'000), QStringLiteral("۱۰۰۰۰ آهنگ"));
    }

    void speedLabel_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<QString>("text");
        // Normal speed is shown as a word; the other speeds are a number with the × sign.
        QTest::newRow("1.0") << 1.0 << QStringLiteral("عادی");
        QTest::newRow("0.75") << 0.75 << QStringLiteral("۰٫۷۵×");
        QTest::newRow("1.25") << 1.25 << QStringLiteral("۱٫۲۵×");
        // No trailing zeros: 1.5 keeps one decimal and 2.0 none, while 0.75 and 1.25 keep both of
        // theirs.
        QTest::newRow("1.5") << 1.5 << QStringLiteral("۱٫۵×");
        QTest::newRow("2.0") << 2.0 << QStringLiteral("۲×");
    }
    void speedLabel()
    {
        QFETCH(double, speed);
        QFETCH(QString, text);
        QCOMPARE(vorela::speedLabel(speed), text);
    }

    // Moves as the play queue makes them: `to` counts after the song is taken out.
    void moveRow_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<qint64>>("order");
        // Song 4 is taken out of row 3, which leaves 1, 2, 3, 5, and goes back in at row 1.
        QTest::newRow("up") << 3 << 1 << QList<qint64>{1, 4, 2, 3, 5};
        // Taking out song 2 leaves 1, 3, 4, 5, and row 2 of that lies behind song 3. Qt's
        // beginMoveRows counts the target before the removal, so a downward move has to pass to +
        // 1, here 3; with 2 it would refuse the move.
        QTest::newRow("down by one") << 1 << 2 << QList<qint64>{1, 3, 2, 4, 5};
        QTest::newRow("to the end") << 0 << 4 << QList<qint64>{2, 3, 4, 5, 1};
        QTest::newRow("to the start") << 4 << 0 << QList<qint64>{5, 1, 2, 3, 4};
        // With five songs the last valid target is 4. A target of 5 leaves the list as it was.
        QTest::newRow("out of range") << 0 << 5 << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("in place") << 2 << 2 << QList<qint64>{1, 2, 3, 4, 5};
    }
    void moveRow()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<qint64>, order);
        SongListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSongs(songs({1, 2, 3, 4, 5}));
        model.moveRow(from, to);
        QCOMPARE(ids(model), order);
    }

    // The same songs again update the changed rows only, so a list view keeps its rows and scroll position.
    void sameSongsUpdateInPlace()
    {
        SongListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSongs(songs({1, 2, 3}));
        // The spies are made after the first setSongs, so filling the empty model is not among the
        // counted signals.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QVariantList again = songs({1, 2, 3});
        // toMap returns a copy, so the changed song has to be written back into the list below.
        QVariantMap second = again[1].toMap();
        second[QStringLiteral("durationMs")] = 1234;
        again[1] = second;
        model.setSongs(again);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changes.count(), 1);
        // The first argument of dataChanged is the top left index: the signal must name the
        // changed row, not the whole list.
        QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(model.data(model.index(1), SongListModel::DurationRole).toLongLong(), 1234);

        // One song taken out: its row alone leaves.
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        model.setSongs(songs({1, 3}));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(removals.count(), 1);
        // rowsRemoved carries the parent, the first row and the last row; argument 1 is the first
        // row taken out.
        QCOMPARE(removals.at(0).at(1).toInt(), 1);
        QCOMPARE(ids(model), (QList<qint64>{1, 3}));
        // Putting song 2 back makes the list longer, which resets the model. The next call takes
        // out the first song, so removal at the front is covered as well as in the middle.
        model.setSongs(songs({1, 2, 3}));
        model.setSongs(songs({2, 3}));
        QCOMPARE(removals.count(), 2);
        QCOMPARE(removals.at(1).at(1).toInt(), 0);
        // From 2, 3 the last song leaves, which is row 1.
        model.setSongs(songs({2}));
        QCOMPARE(removals.at(2).at(1).toInt(), 1);
        QCOMPARE(resets.count(), 1); // the one growth above

        // Going from one song to two is another growth, so the reset count rises from 1 to 2.
        model.setSongs(songs({3, 2}));
        QCOMPARE(resets.count(), 2);
        QCOMPARE(ids(model), (QList<qint64>{3, 2}));
        // A row past the end gives an empty map, so a caller may ask with a row that has since
        // gone.
        QVERIFY(model.at(5).isEmpty());
        QVERIFY(!model.data(model.index(0), Qt::DecorationRole).isValid());
    }
};

QTEST_GUILESS_MAIN(TestSongListModel)
#include "tst_song_list_model.moc"
