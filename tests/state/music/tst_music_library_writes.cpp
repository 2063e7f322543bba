// A like, a playlist change or a sort that the disk refuses: the library goes back to what is stored and the
// user is told with the general failure message, instead of a change that silently vanishes on restart.

#include "core/messages.h"
#include "data/local/local_store.h"
#include "services/music/song.h"
#include "state/music/music_library_controller.h"

#include "broken_box.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vorela;

namespace {
Song song(qint64 id)
{
    Song s;
    s.id = id;
    s.title = QStringLiteral("t%1").arg(id);
    return s;
}
} // namespace

class TestMusicLibraryWrites : public QObject
{
    Q_OBJECT
private slots:
    void refusedWriteIsUndoneAndTold_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("like") << "like";
        QTest::newRow("unlike") << "unlike";
        QTest::newRow("sort") << "sort";
        QTest::newRow("create playlist") << "create";
        QTest::newRow("rename playlist") << "rename";
        QTest::newRow("delete playlist") << "delete";
        QTest::newRow("add to playlist") << "add";
        QTest::newRow("remove from playlist") << "remove";
    }
    void refusedWriteIsUndoneAndTold()
    {
        QFETCH(QString, operation);
        QTemporaryDir dir;
        LocalStore store(dir.path());
        store.init();
        MusicLibraryController library(store, MusicLibraryController::Options{});
        library.toggleLike(song(2));
        const Playlist list = library.createPlaylist(QStringLiteral("Run"));
        library.addToPlaylist(list.id, song(2));
        const MusicLibraryState before = library.state();
        const Json storedPlaylists = store.get(QStringLiteral("player_playlists"));

        QVERIFY(testing::breakWritesOf(store.meta()));
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        QSignalSpy changes(&library, &MusicLibraryController::stateChanged);
        if (operation == QLatin1String("like"))
            library.toggleLike(song(3));
        else if (operation == QLatin1String("unlike"))
            library.toggleLike(QVariant(QVariantMap{{QStringLiteral("id"), 2}}));
        else if (operation == QLatin1String("sort"))
            library.setSort(QStringLiteral("newest"));
        else if (operation == QLatin1String("create"))
            QVERIFY(library.createPlaylist(QVariant(QStringLiteral("Walk"))).value(QStringLiteral("id")).toString().isEmpty());
        else if (operation == QLatin1String("rename"))
            library.renamePlaylist(QVariant(list.id), QStringLiteral("Walk"));
        else if (operation == QLatin1String("delete"))
            library.deletePlaylist(QVariant(list.id));
        else if (operation == QLatin1String("add"))
            library.addToPlaylist(list.id, song(4));
        else if (operation == QLatin1String("remove"))
            library.removeFromPlaylist(list.id, song(2));

        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), boundary::generalFailureText());
        // The screens saw the change and then the state as stored.
        QVERIFY(changes.count() >= 2);
        QCOMPARE(library.state().liked, before.liked);
        QCOMPARE(library.state().playlists, before.playlists);
        QCOMPARE(library.state().sort, before.sort);
        QVERIFY(store.get(QStringLiteral("player_playlists")) == storedPlaylists);
    }

    // A folder chosen while the disk refuses writes: nothing changes (the folder before stays, nothing is
    // scanned), the user is shown the store's own words, and no exception leaves the dialog's answer.
    void refusedFolderWriteChangesNothing()
    {
        QTemporaryDir dir;
        LocalStore store(dir.filePath(QStringLiteral("Documents")));
        store.init();
        const QString before = dir.filePath(QStringLiteral("Before"));
        QDir().mkpath(before);
        store.set(QLatin1String(FolderMusicSource::folderKey), Json(before.toStdString()));
        MusicLibraryController::Options options;
        options.readHeaderLengths = false;
        options.picker = [&dir](auto answer) { answer(dir.filePath(QStringLiteral("Chosen"))); };
        MusicLibraryController library(store, options);
        library.load(false);
        QTRY_COMPARE(library.status(), MusicLibraryController::Ready);

        QVERIFY(testing::breakWritesOf(store.meta()));
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        library.load(true);
        QCOMPARE(messages.count(), 1);
        const QString told = messages.at(0).at(0).toString();
        QVERIFY2(boundary::writtenForTheUser(told), qPrintable(told));
        QCOMPARE(library.source().folder(), std::optional<QString>(before));
        QVERIFY(!library.picking());
        // As after a cancelled dialog, the folder kept is read again.
        QTRY_COMPARE(library.status(), MusicLibraryController::Ready);
        QCOMPARE(library.source().folder(), std::optional<QString>(before));
    }
};

QTEST_GUILESS_MAIN(TestMusicLibraryWrites)
#include "tst_music_library_writes.moc"
