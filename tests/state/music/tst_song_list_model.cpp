// The music screens' song list model and their figures: durations, counts, total lengths and speeds, the
// queue's row moves as the play queue counts them, and the model following the library's and the player's
// lists (a like, a count, a learned length, a rescan, a playlist change, search, a drag in the queue).

#include "data/local/local_store.h"
#include "fake_song_player.h"
#include "state/music/music_library_controller.h"
#include "state/music/song_list_model.h"
#include "state/player/player_controller.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vorela;

namespace {
// The length defaults to one minute, so tests that care about ids or order need not give it.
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
// Reads the ids row by row through data(), as a list view would, so it checks the rows the model
// offers and not its inner list.
QList<qint64> ids(const SongListModel &model)
{
    QList<qint64> out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.data(model.index(i), SongListModel::SongIdRole).toLongLong();
    return out;
}
// The same for the library's own lists, so the model's order can be compared with the library's.
QList<qint64> ids(const QList<Song> &songs)
{
    QList<qint64> out;
    for (const Song &song : songs)
        out << song.id;
    return out;
}

// A library over a folder of (silent, unread) song files, scanned for real.
struct LibraryRig
{
    // The order of these members matters: the store and the folder take their paths from the
    // directory, and the library uses the store. Destruction runs in reverse, so the library goes
    // first and the directory last.
    QTemporaryDir dir;
    LocalStore store{dir.filePath(QStringLiteral("store"))};
    QString folder = dir.filePath(QStringLiteral("Music"));
    std::unique_ptr<MusicLibraryController> library;

    // Creates each file with its parent folder, one byte long. That is enough for the scan because
    // reading lengths from the headers is switched off.
    explicit LibraryRig(const QStringList &files)
    {
        store.init();
        for (const QString &file : files) {
            QDir().mkpath(QFileInfo(folder + QLatin1Char('/') + file).path());
            QFile out(folder + QLatin1Char('/') + file);
            out.open(QIODevice::WriteOnly);
            out.write("x");
        }
        MusicLibraryController::Options options;
        // Answers at once with the rig's folder, so no dialog is needed. It holds a pointer to the
        // rig, which must therefore not move.
        options.picker = [this](auto answer) { answer(folder); };
        options.readHeaderLengths = false;
        library = std::make_unique<MusicLibraryController>(store, options);
    }
    // With ask true the picker chooses the folder; with false the folder already kept is read
    // again. The wait runs the event loop for up to ten seconds and gives false if the library is
    // not ready by then.
    bool scan(bool ask)
    {
        library->load(ask);
        return QTest::qWaitFor([this] { return library->status() == MusicLibraryController::Ready; }, 10'000);
    }
    // The match is on the whole title, so "Night" does not find "Night Road". An unknown title
    // gives a default Song and not an error.
    Song byTitle(const QString &title) const
    {
        for (const Song &song : library->state().songs) {
            if (song.title == title)
                return song;
        }
        return {};
    }
};
// The titles overlap on purpose: "night" finds two songs and "night road" one, which the search
// test relies on.
const QStringList kFiles{QStringLiteral("A/Rain.mp3"), QStringLiteral("A/Night.mp3"), QStringLiteral("B/Road.mp3"),
                         QStringLiteral("B/Night Road.mp3")};
} // namespace

class TestSongListModel : public QObject
{
    Q_OBJECT
private slots:
    // Minutes stand unpadded until there are hours: 65 s gives 1:05, while 3725 s is 1 h, 2 min
    // and 5 s and gives 1:02:05. Part seconds are cut, not rounded, and a negative length shows as
    // zero.
    void formatDuration_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("۰:۰۰");
        QTest::newRow("65 s") << qint64(65'000) << QStringLiteral("۱:۰۵");
        QTest::newRow("59.9 s truncates") << qint64(59'900) << QStringLiteral("۰:۵۹");
        QTest::newRow("3725 s") << qint64(3'725'000) << QStringLiteral("۱:۰۲:۰۵");
        QTest::newRow("negative") << qint64(-5'000) << QStringLiteral("۰:۰۰");
    }
    void formatDuration()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        // The namespace is needed because the test slot of the same name hides the free function
        // inside this class.
        QCOMPARE(vorela::formatDuration(ms), text);
    }

    // Whole minutes are shown and the rest is cut, so 59 s is 0 minutes and 125 min 50 s is 2 h 5
    // min. A part that is zero is left out beside full hours.
    void totalLength_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << qint64(59'000) << QStringLiteral("۰ دقیقه");
        QTest::newRow("45 min") << qint64(45 * 60'000) << QStringLiteral("۴۵ دقیقه");
        QTest::newRow("2 h") << qint64(120 * 60'000) << QStringLiteral("۲ ساعت");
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
        // The length -1 must count as nothing. Added in, it would make the sum 2,699,999 ms, which
        // cuts down to 44 minutes instead of 45.
        const QVariantList list{song(1, 30 * 60'000), song(2, 15 * 60'000), song(3, -1)};
        QCOMPARE(MusicFormat::totalLength(list), QStringLiteral("۴۵ دقیقه"));
        QCOMPARE(songCountText(1), QStringLiteral("۱ آهنگ"));
        QCOMPARE(songCountText(10'000), QStringLiteral("۱۰۰۰۰ آهنگ"));
    }

    // Normal speed is a word; other speeds are numbers with Persian digits and decimal sign,
    // without trailing zeros, so 2.0 shows as 2 and 1.5 keeps one decimal.
    void speedLabel_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.0") << 1.0 << QStringLiteral("عادی");
        QTest::newRow("0.75") << 0.75 << QStringLiteral("۰٫۷۵×");
        QTest::newRow("1.25") << 1.25 << QStringLiteral("۱٫۲۵×");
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
        // Taking 4 out of row 3 leaves 1, 2, 3, 5; putting it in at 1 gives 1, 4, 2, 3, 5.
        QTest::newRow("up") << 3 << 1 << QList<qint64>{1, 4, 2, 3, 5};
        // Taking 2 out leaves 1, 3, 4, 5, and putting it in at 2 gives 1, 3, 2, 4, 5. Qt's
        // beginMoveRows counts the target before the removal, so a move down must be announced to
        // it one row further on.
        QTest::newRow("down by one") << 1 << 2 << QList<qint64>{1, 3, 2, 4, 5};
        QTest::newRow("to the end") << 0 << 4 << QList<qint64>{2, 3, 4, 5, 1};
        QTest::newRow("to the start") << 4 << 0 << QList<qint64>{5, 1, 2, 3, 4};
        // Five rows end at index 4, so a target of 5 leaves the order as it was.
        QTest::newRow("out of range") << 0 << 5 << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("in place") << 2 << 2 << QList<qint64>{1, 2, 3, 4, 5};
    }
    void moveRow()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<qint64>, order);
        SongListModel model;
        // The tester listens to the model's signals and checks that they agree with its rows, so a
        // wrongly announced move fails the test even when the final order is right.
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
        // The spies start after the first fill, so its signals are not counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QVariantList again = songs({1, 2, 3});
        QVariantMap second = again[1].toMap();
        // The id stays the same and the length alone differs, so the model must see the same song
        // with new data, not another song.
        second[QStringLiteral("durationMs")] = 1234;
        again[1] = second;
        model.setSongs(again);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(model.data(model.index(1), SongListModel::DurationRole).toLongLong(), 1234);

        // One song taken out: its row alone leaves.
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        model.setSongs(songs({1, 3}));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(removals.count(), 1);
        // The second argument of rowsRemoved is the first row taken out. Song 2 stood at row 1 of
        // 1, 2, 3.
        QCOMPARE(removals.at(0).at(1).toInt(), 1);
        QCOMPARE(ids(model), (QList<qint64>{1, 3}));
        // Growing from two songs to three resets the model, unlike a removal. It also puts back
        // three rows, so the next step can take out the first.
        model.setSongs(songs({1, 2, 3}));
        model.setSongs(songs({2, 3}));
        QCOMPARE(removals.count(), 2);
        QCOMPARE(removals.at(1).at(1).toInt(), 0);
        model.setSongs(songs({2}));
        QCOMPARE(removals.at(2).at(1).toInt(), 1);
        QCOMPARE(resets.count(), 1); // the one growth above

        // This list both grows and puts a new song in front, which makes the second reset.
        model.setSongs(songs({3, 2}));
        QCOMPARE(resets.count(), 2);
        QCOMPARE(ids(model), (QList<qint64>{3, 2}));
        // A row past the end gives an empty map, and a role the model does not serve gives an
        // invalid value.
        QVERIFY(model.at(5).isEmpty());
        QVERIFY(!model.data(model.index(0), Qt::DecorationRole).isValid());
    }

    // The songs tab: a like, a play count and a learned length each touch the one row they change; a rescan
    // that lost a file takes its row out; an inactive tab holds nothing.
    void libraryViewTouchesOnlyChangedRows()
    {
        LibraryRig rig(kFiles);
        QVERIFY(rig.scan(true));
        SongListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setLibrary(rig.library.get());
        model.setView(QStringLiteral("sorted"));
        QCOMPARE(ids(model), ids(rig.library->sortedSongList()));
        QCOMPARE(model.count(), 4);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        // Also clears the spy, so each change below is judged alone. Both corners of the changed
        // range must be the same row, which rules out a signal that covers the whole list.
        const auto onlyRowChanged = [&](int row) {
            QCOMPARE(changes.count(), 1);
            QCOMPARE(changes.at(0).at(0).toModelIndex().row(), row);
            QCOMPARE(changes.at(0).at(1).toModelIndex().row(), row);
            changes.clear();
        };

        // The index comes from the library's sorted list, which the model mirrors row for row, so
        // index 1 there must be the row that changes here.
        rig.library->toggleLike(rig.library->sortedSongList().at(1));
        onlyRowChanged(1);
        QVERIFY(model.data(model.index(1), SongListModel::LikedRole).toBool());
        QVERIFY(!model.data(model.index(0), SongListModel::LikedRole).toBool());
        rig.library->countPlay(rig.library->sortedSongList().at(2));
        onlyRowChanged(2);
        QCOMPARE(model.data(model.index(2), SongListModel::PlaysRole).toInt(), 1);
        rig.library->applyLength(rig.library->sortedSongList().at(0).id, 90'000);
        onlyRowChanged(0);
        // The other songs have no known length, since headers are not read, so the total is the
        // one length just learned.
        QCOMPARE(model.totalMs(), 90'000.0);
        QCOMPARE(resets.count(), 0);

        // The id is taken before the file goes, because the title cannot be looked up after the
        // rescan.
        const qint64 gone = rig.byTitle(QStringLiteral("Road")).id;
        QVERIFY(QFile::remove(rig.folder + QStringLiteral("/B/Road.mp3")));
        QVERIFY(rig.scan(false));
        QVERIFY(!ids(model).contains(gone));
        QCOMPARE(ids(model), ids(rig.library->sortedSongList()));
        // Asks for the last row after the list has shrunk, to show that its data still lines up
        // with the rows.
        QVERIFY(model.data(model.index(model.count() - 1), SongListModel::LikedRole).isValid());

        model.setActive(false);
        QCOMPARE(model.count(), 0);
        // A change in the library must not fill an inactive model. Made active again, it takes the
        // current list whole, including what changed meanwhile.
        rig.library->toggleLike(rig.library->sortedSongList().at(0));
        QCOMPARE(model.count(), 0);
        model.setActive(true);
        QCOMPARE(ids(model), ids(rig.library->sortedSongList()));
    }

    // A playlist's screen follows the playlist, to nothing once it is deleted; search results replace the rows
    // shown for each new text.
    void playlistAndSearchViews()
    {
        LibraryRig rig(kFiles);
        QVERIFY(rig.scan(true));
        const Song night = rig.byTitle(QStringLiteral("Night"));
        const Song nightRoad = rig.byTitle(QStringLiteral("Night Road"));
        const Playlist list = rig.library->createPlaylist(QStringLiteral("Run"));
        // Night Road goes in first, so the expected order shows that a playlist keeps the order of
        // adding.
        rig.library->addToPlaylist(list.id, nightRoad);
        rig.library->addToPlaylist(list.id, night);

        SongListModel playlist;
        QAbstractItemModelTester playlistTester(&playlist, QAbstractItemModelTester::FailureReportingMode::QtTest);
        playlist.setLibrary(rig.library.get());
        // In this view the key is the playlist's id; in the search view below it is the text
        // searched for.
        playlist.setKey(list.id);
        playlist.setView(QStringLiteral("playlist"));
        QCOMPARE(ids(playlist), (QList<qint64>{nightRoad.id, night.id}));
        QSignalSpy removed(&playlist, &QAbstractItemModel::rowsRemoved);
        rig.library->removeFromPlaylist(list.id, nightRoad);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(ids(playlist), QList<qint64>{night.id});
        rig.library->deletePlaylist(list.id);
        QCOMPARE(playlist.count(), 0);

        SongListModel search;
        QAbstractItemModelTester searchTester(&search, QAbstractItemModelTester::FailureReportingMode::QtTest);
        search.setLibrary(rig.library.get());
        // With this set, a new result list replaces the rows without a reset even when it grows,
        // where the default mode resets.
        search.setReplaceInPlace(true);
        search.setView(QStringLiteral("search"));
        QCOMPARE(search.count(), 0);
        // Spaces in front and capitals must make no difference: the rows equal those for plain
        // "night".
        search.setKey(QStringLiteral("  NIGHT"));
        QCOMPARE(ids(search), ids(rig.library->state().search(QStringLiteral("night"))));
        QCOMPARE(search.count(), 2);
        QSignalSpy resets(&search, &QAbstractItemModel::modelReset);
        search.setKey(QStringLiteral("night road"));
        QCOMPARE(ids(search), QList<qint64>{nightRoad.id});
        search.setKey(QStringLiteral("r"));
        QCOMPARE(ids(search), ids(rig.library->state().search(QStringLiteral("r"))));
        QCOMPARE(resets.count(), 0);
        // Matching ids alone could hide rows that kept the old song's text, so the title of a
        // reused row is checked too.
        QCOMPARE(search.data(search.index(0), SongListModel::TitleRole).toString(),
                 rig.library->state().search(QStringLiteral("r")).at(0).title);
        search.setKey(QString());
        QCOMPARE(search.count(), 0);
    }

    // The queue sheet's rows follow the player, except while a row is dragged: the drag's order stays, and
    // the model catches up with the moved queue without a reset.
    void queueViewHeldDuringADrag()
    {
        QTemporaryDir dir;
        LocalStore store(dir.path());
        store.init();
        PlayerController::Dependencies deps;
        // The player is handed a bare pointer, so the store is declared before it and outlives it.
        deps.store = &store;
        deps.createPlayer = [] { return std::make_unique<testing::FakeSongPlayer>(); };
        PlayerController player(std::move(deps));
        QList<Song> list;
        for (qint64 id : {1, 2, 3, 4}) {
            Song s;
            s.id = id;
            s.uri = QStringLiteral("file:///music/%1.mp3").arg(id);
            list << s;
        }
        player.playList(list);

        SongListModel queue;
        QAbstractItemModelTester tester(&queue, QAbstractItemModelTester::FailureReportingMode::QtTest);
        queue.setPlayer(&player);
        queue.setView(QStringLiteral("queue"));
        QCOMPARE(ids(queue), (QList<qint64>{1, 2, 3, 4}));
        QSignalSpy resets(&queue, &QAbstractItemModel::modelReset);
        // From here the player's changes must not reach the rows until the hold ends.
        queue.setHeld(true);
        // The model and the player make the same move: song 1 goes from row 0 to row 2, giving 2,
        // 3, 1, 4 in both.
        queue.moveRow(0, 2);
        player.moveInQueue(0, 2);
        // The argument is a queue index, not a song id: index 3 holds song 4 after the move. The
        // held rows still show it.
        player.removeFromQueue(3);
        QCOMPARE(ids(queue), (QList<qint64>{2, 3, 1, 4}));
        // Letting go brings the rows in line with the player. The order already agrees, so one row
        // leaves and no reset is needed, which would cost a view its scroll position.
        queue.setHeld(false);
        QCOMPARE(ids(queue), (QList<qint64>{2, 3, 1}));
        QCOMPARE(resets.count(), 0);
        queue.setActive(false);
        QCOMPARE(queue.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSongListModel)
#include "tst_song_list_model.moc"
