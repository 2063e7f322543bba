// Songs, the folder scan, the play queue and the library's views: the pure parts of the music player.

#include "core/messages.h"
#include "data/local/box.h"
#include "data/local/local_store.h"
#include "services/alarm/stable_id.h"
#include "services/music/folder_music.h"
#include "services/music/music_texts.h"
#include "services/music/name_order.h"
#include "services/music/play_queue.h"
#include "state/music/music_library_controller.h"
#include "state/music/music_texts.h"
#include "state/music/stored_library.h"
#include "wave_file.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QSemaphore>
#include <QThreadPool>
#include <QtEndian>

#include <random>

using namespace vorela;

namespace {

Song song(qint64 id, const QString &title = {}, std::optional<QString> artist = std::nullopt)
{
    Song s;
    s.id = id;
    s.title = title.isEmpty() ? QStringLiteral("song %1").arg(id) : title;
    s.uri = QStringLiteral("file:///music/%1.mp3").arg(id);
    s.artist = std::move(artist);
    return s;
}

QList<Song> songs(std::initializer_list<qint64> ids)
{
    QList<Song> out;
    for (qint64 id : ids)
        out.append(song(id));
    return out;
}

// Reduces a list to its ids, so that a comparison covers the order and a failure prints numbers.
QList<qint64> ids(const QList<Song> &list)
{
    QList<qint64> out;
    for (const Song &s : list)
        out.append(s.id);
    return out;
}

// Creates a file and the folders above it. The default content is one byte, which holds no sound,
// so a scan has no length to find in it. A failing QVERIFY leaves this helper, not the calling
// test, which goes on with the failure recorded.
void touch(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A seeded generator for the shuffles.
PlayQueue::Random seeded(quint32 seed)
{
    // The generator is shared, so copies of the returned function go on with one sequence instead
    // of each starting it again. A call gives a number from 0 up to but not including the bound.
    auto generator = std::make_shared<QRandomGenerator>(seed);
    return [generator](qsizetype bound) { return qsizetype(generator->bounded(quint64(bound))); };
}

// The rules a queue keeps after any operation: no id twice in songs, original a permutation of
// songs, index inside the list unless the queue is empty, and both lists in the same order while
// not shuffled. As it reports through QVERIFY and returns nothing, a caller that loops has to ask
// currentTestFailed.
void checkInvariants(const PlayQueue &queue)
{
    QSet<qint64> seen;
    for (const Song &s : queue.songs) {
        QVERIFY2(!seen.contains(s.id), "a song is queued twice");
        seen.insert(s.id);
    }
    QSet<qint64> original;
    for (const Song &s : queue.original)
        original.insert(s.id);
    QCOMPARE(original, seen);
    // Equal sets alone would let a repeat through: an original of 1, 1, 2 has the same set as
    // songs 1, 2. With the sizes equal too, it must be a permutation, since songs has no repeats.
    QCOMPARE(queue.original.size(), queue.songs.size());
    if (!queue.songs.isEmpty()) {
        QVERIFY(queue.index >= 0 && queue.index < queue.songs.size());
    }
    if (!queue.shuffled)
        QCOMPARE(ids(queue.original), ids(queue.songs));
}

} // namespace

// Qt Test runs the slots in the order they are declared here, whatever the order of the
// definitions below, and calls a slot ending in _data first to fill the rows of its namesake. No
// state is kept between tests: each builds its own folder, store or queue.
class TestMusicCore : public QObject
{
    Q_OBJECT

private slots:
    void songJson_data();
    void songJson();
    void songNames();
    void scanEdgeCases_data();
    void scanEdgeCases();
    void scanSkipsLinksAndUnreadableFolders();
    void scanKnowsLearnedLengths();
    void headerLengthsAreRead_data();
    void headerLengthsAreRead();
    void scanTakesEachFilesModificationTime_data();
    void scanTakesEachFilesModificationTime();
    void collidingPathsKeepTheirSongs();
    void uriRoundTrip();
    void queueOperations_data();
    void queueOperations();
    void queueReading_data();
    void queueReading();
    void queueInvariantsUnderRandomOperations();
    void shuffleKeepsCurrentAndOriginal();
    void groupsSortsAndSearch_data();
    void groupsSortsAndSearch();
    void storedLibraryValuesOfTheWrongKind();
    void likesPlaysAndPlaylists();
    void persianOrder();
    void scanLimits_data();
    void scanLimits();
    void aScanCanBeLeftOrReplaced();
    void aStoppedScanOfANewFolderKeepsTheOldOne();
    void theKeptLibraryShowsWhileTheFolderIsScannedAgain();
    void aKeptListThatDoesNotFitIsScannedAfresh_data();
    void aKeptListThatDoesNotFitIsScannedAfresh();
};

// Where reads is false the title and length columns are fillers that songJson never looks at.
void TestMusicCore::songJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<QString>("title");
    QTest::addColumn<qint64>("durationMs");

    QTest::newRow("full") << R"({"id":7,"title":"a","uri":"file:///a.mp3","durationMs":1500})" << true << "a" << qint64(1500);
    QTest::newRow("no title") << R"({"id":7,"uri":"file:///a.mp3"})" << true << musictexts::untitled << qint64(0);
    QTest::newRow("empty title stays") << R"({"id":7,"title":"","uri":"u"})" << true << "" << qint64(0);
    // Truncation goes towards zero: 7.9 becomes 7 and -2.7 becomes -2, not -3. A negative length
    // is kept as read.
    QTest::newRow("real numbers truncate") << R"({"id":7.9,"uri":"u","durationMs":-2.7})" << true << musictexts::untitled << qint64(-2);
    // A null in an optional field counts as a missing one.
    QTest::newRow("nulls") << R"({"id":7,"uri":"u","title":null,"artist":null,"artIsThumbnail":null})" << true << musictexts::untitled << qint64(0);
    // The id and the address are required, and a number written as text is not taken for a number.
    QTest::newRow("id as text") << R"({"id":"7","uri":"u"})" << false << "" << qint64(0);
    QTest::newRow("no id") << R"({"uri":"u"})" << false << "" << qint64(0);
    QTest::newRow("no uri") << R"({"id":7})" << false << "" << qint64(0);
    // An optional field may be missing, but one of the wrong kind refuses the whole song.
    QTest::newRow("artist as number") << R"({"id":7,"uri":"u","artist":3})" << false << "" << qint64(0);
    QTest::newRow("flag as text") << R"({"id":7,"uri":"u","artIsThumbnail":"yes"})" << false << "" << qint64(0);
}

// A row either must throw while being read or must give the expected title and length and then
// survive being written and read again.
void TestMusicCore::songJson()
{
    QFETCH(QString, json);
    QFETCH(bool, reads);
    QFETCH(QString, title);
    QFETCH(qint64, durationMs);
    const Json parsed = Json::parse(json.toStdString());
    if (!reads) {
        QVERIFY_THROWS_EXCEPTION(std::exception, Song::fromJson(parsed));
        return;
    }
    const Song read = Song::fromJson(parsed);
    QCOMPARE(read.title, title);
    QCOMPARE(read.durationMs, durationMs);
    // Written and read again, nothing changes.
    const Song again = Song::fromJson(read.toJson());
    // The JSON is compared, not the songs: Song's own equality holds between songs with different
    // titles, as songNames shows, and would miss a lost field.
    QVERIFY(again.toJson() == read.toJson());
}

// A missing artist, an empty one and the exact text "<unknown>" all show the substitute name. The
// match heeds letter case, so "<Unknown>" is shown as it stands.
void TestMusicCore::songNames()
{
    Song s = song(1);
    QCOMPARE(s.artistName(), musictexts::unknownArtist);
    s.artist = QString();
    QCOMPARE(s.artistName(), musictexts::unknownArtist);
    s.artist = QStringLiteral("<unknown>");
    QCOMPARE(s.artistName(), musictexts::unknownArtist);
    s.artist = QStringLiteral("<Unknown>");
    QCOMPARE(s.artistName(), QStringLiteral("<Unknown>"));
    QCOMPARE(s.albumName(), musictexts::noAlbum);
    Song other = song(1, QStringLiteral("another title"));
    // Same id, different titles: still the same song.
    QVERIFY(s == other);
}

void TestMusicCore::scanEdgeCases_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("titles");

    // The extension is matched in any case and cut from the title. "b" comes before "Song" because
    // case is ignored, where plain code points would put the capital first.
    QTest::newRow("audio and text") << QStringList{"Song.MP3", "b.FLAC", "notes.txt"} << QStringList{"b", "Song"};
    // The last extension decides: x.mp3.txt is text, while x.txt.mp3 is a song titled "x.txt". A
    // name that is nothing but an extension gives no song.
    QTest::newRow("extension only and double extensions")
        << QStringList{".mp3", "x.mp3.txt", "x.txt.mp3", "noext"} << QStringList{"x.txt"};
    // The mp4 file is there to be left out: seven files, six titles.
    QTest::newRow("every extension, any case")
        << QStringList{"a.m4a", "b.AAC", "c.Wav", "d.ogg", "e.opus", "f.wma", "g.mp4"}
        << QStringList{"a", "b", "c", "d", "e", "f"};
    // Lower-cased these are abb, abc and abd, which is the expected order.
    QTest::newRow("title order by lower case")
        << QStringList{"Abd.mp3", "abc.mp3", "ABB.mp3"} << QStringList{"ABB", "abc", "Abd"};
    QTest::newRow("nested folders")
        << QStringList{"one/two/three/deep.ogg", "one/top.wav", "آهنگ من.mp3"}
        << QStringList{"آهنگ من", "deep", "top"}; // Persian names first, in the Persian order
}

// Builds the row's files, scans them with no known lengths and compares the titles in the order
// the scan returns them, so sorting is tested along with filtering.
void TestMusicCore::scanEdgeCases()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, titles);
    QTemporaryDir dir;
    for (const QString &file : files)
        touch(dir.filePath(file));
    const QList<Song> found = FolderMusicSource::scan(dir.path(), {});
    QStringList got;
    for (const Song &s : found) {
        got.append(s.title);
        QCOMPARE(s.durationMs, 0);
        QVERIFY(!s.artist);
        // The id comes from the file's path alone, which lets likes and playlists find the song
        // again after another scan. Paths that share an id are the exception, see
        // collidingPathsKeepTheirSongs.
        QCOMPARE(s.id, qint64(stableId(QUrl(s.uri).toLocalFile())));
    }
    QCOMPARE(got, titles);
}

void TestMusicCore::scanSkipsLinksAndUnreadableFolders()
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    touch(dir.filePath(QStringLiteral("real.mp3")));
    touch(dir.filePath(QStringLiteral("locked/hidden.mp3")));
    touch(outside.filePath(QStringLiteral("far.mp3")));
    // A link to a song in the same folder would list that song twice if it were followed.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("real.mp3")), dir.filePath(QStringLiteral("alias.mp3"))));
    // A link to a folder leads out of the chosen one; following it would add far.mp3.
    QVERIFY(QFile::link(outside.path(), dir.filePath(QStringLiteral("elsewhere"))));

    ScanOptions options;
    // The failure is injected rather than made with file permissions, which would not stop a test
    // run as root. The locked folder costs its own songs and nothing else.
    options.listingFails = [](const QString &folder) { return folder.endsWith(QLatin1String("/locked")); };
    const QList<Song> found = FolderMusicSource::scan(dir.path(), {}, options);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().title, QStringLiteral("real"));
    // A song lying directly in the chosen folder carries that folder's own name.
    QCOMPARE(found.first().folder, QFileInfo(dir.path()).fileName());

    // A folder that is gone gives an empty library, not a failure.
    QVERIFY(FolderMusicSource::scan(dir.filePath(QStringLiteral("gone")), {}).isEmpty());
}

// Milliseconds go in and whole seconds come out: 1,700,000,000,999 gives 1,700,000,000, with no
// rounding up.
void TestMusicCore::scanTakesEachFilesModificationTime_data()
{
    QTest::addColumn<qint64>("modifiedMs");
    QTest::addColumn<qint64>("dateAdded");

    QTest::newRow("whole seconds") << qint64(1'700'000'000'000) << qint64(1'700'000'000);
    QTest::newRow("a fraction is dropped") << qint64(1'700'000'000'999) << qint64(1'700'000'000);
    // A time of 0 is a time like any other and must come through as 0.
    QTest::newRow("the epoch") << qint64(0) << qint64(0);
    QTest::newRow("a leap second's day") << qint64(1'483'228'799'500) << qint64(1'483'228'799);
}

// The times are read without a local-time round trip: whatever the zone, each song has its own file's time.
void TestMusicCore::scanTakesEachFilesModificationTime()
{
    QFETCH(qint64, modifiedMs);
    QFETCH(qint64, dateAdded);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/song.mp3"));
    touch(path);
    // The second file keeps the time of its creation, so a scan that mixed up the two files' times
    // would be noticed.
    touch(dir.filePath(QStringLiteral("other.mp3")));
    {
        // The time is set after touch has closed the file, since a later write would move it
        // again; setFileTime needs the file open.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::fromMSecsSinceEpoch(modifiedMs, Qt::UTC), QFileDevice::FileModificationTime));
    }
    const QList<Song> found = FolderMusicSource::scan(dir.path(), {});
    QCOMPARE(found.size(), 2);
    // Picks the song by title, so the test does not lean on the order of the scan.
    const Song &song = found[1].title == QLatin1String("song") ? found[1] : found[0];
    QCOMPARE(song.dateAdded, dateAdded);
    QCOMPARE(song.folder, QStringLiteral("sub"));
}

// A known length is stored with the file time it was learned at and is used while the two times
// agree. The first song's entry agrees and gives 61,000; the second's is one second off, so its
// 5,000 is dropped and the length is 0, unknown again.
void TestMusicCore::scanKnowsLearnedLengths()
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("a.mp3")));
    touch(dir.filePath(QStringLiteral("b.mp3")));
    const QList<Song> first = FolderMusicSource::scan(dir.path(), {});
    QCOMPARE(first.size(), 2);
    LengthCache known;
    known.insert(first[0].id, {61'000, first[0].dateAdded});
    known.insert(first[1].id, {5'000, first[1].dateAdded - 1}); // the file changed since
    const QList<Song> second = FolderMusicSource::scan(dir.path(), known);
    QCOMPARE(second[0].durationMs, 61'000);
    QCOMPARE(second[1].durationMs, 0);
}


// An empty name stands for a file that is never created.
void TestMusicCore::headerLengthsAreRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("lengthMs");
    // A generated wave file of 1,500 ms at 8,000 samples a second, so the expected length is known
    // exactly.
    QTest::newRow("sound") << "a.wav" << testing::waveFile(1500, 8000) << qint64(1500);
    QTest::newRow("not a sound") << "b.mp3" << QByteArray("no sound here") << qint64(0);
    QTest::newRow("empty") << "c.ogg" << QByteArray() << qint64(0);
    QTest::newRow("missing") << "" << QByteArray() << qint64(0);
}

// The lengths are read by the media module's TagLib; a file that gives none answers 0.
void TestMusicCore::headerLengthsAreRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(qint64, lengthMs);
    QTemporaryDir dir;
    // The empty name must be replaced here: joined to the folder as it is, it would point at the
    // folder itself.
    const QString path = dir.filePath(name.isEmpty() ? QStringLiteral("gone.wav") : name);
    if (!name.isEmpty())
        touch(path, content);
    QCOMPARE(FolderMusicSource::headerLengthMs(path), lengthMs);
}

// Two files whose paths share an id must stay two songs with two ids, and get the same ids on each
// scan. The ids come from the whole path and the temporary folder's name changes from run to run,
// so a colliding pair cannot be written down and has to be searched for.
void TestMusicCore::collidingPathsKeepTheirSongs()
{
    // Search the short names for two whose paths share a stable id.
    QTemporaryDir dir;
    const QString base = dir.path() + QLatin1Char('/');
    QHash<int, QString> byId;
    QString first, second;
    // Random names: sequential ones rarely meet under this hash.
    QRandomGenerator random(1);
    // 400,000 names make about 80 billion pairs against at most 4.3 billion values of a 32-bit id,
    // so evenly spread ids should meet some 19 times or more. The loop ends at the first pair.
    for (int n = 0; n < 400'000 && second.isEmpty(); ++n) {
        QString name;
        for (int i = 0; i < 10; ++i)
            name.append(QChar(u'a' + random.bounded(26)));
        const QString path = base + name + QStringLiteral(".mp3");
        // Hashed exactly as the scan will see it, folder and extension included; a pair found by
        // bare names would not collide on disk.
        const int id = stableId(path);
        const auto found = byId.constFind(id);
        if (found != byId.constEnd()) {
            first = *found;
            second = path;
        }
        byId.insert(id, path);
    }
    QVERIFY2(!second.isEmpty(), "no colliding pair found");
    // The search itself touches no disk; these are the two files that get created.
    touch(first);
    touch(second);
    const QList<Song> found = FolderMusicSource::scan(dir.path(), {});
    QCOMPARE(found.size(), 2);
    QVERIFY(found[0].id != found[1].id);
    // Which song keeps the plain id is settled by comparing the paths, not by the order in which
    // the folder happens to list them. The other one takes the id of its path with "#1" added.
    const QString earlier = std::min(first, second);
    const QString later = std::max(first, second);
    for (const Song &s : found) {
        const QString path = QUrl(s.uri).toLocalFile();
        if (path == earlier)
            QCOMPARE(s.id, qint64(stableId(earlier)));
        else
            QCOMPARE(s.id, qint64(stableId(later + QStringLiteral("#1"))));
    }
    // The same files give the same ids on the next scan.
    const QList<Song> again = FolderMusicSource::scan(dir.path(), {});
    QCOMPARE(ids(again), ids(found));
}

// Each path holds characters that mean something in an address. Unescaped, "#" would begin a
// fragment and "?" a query, and the path read back would be cut short there.
void TestMusicCore::uriRoundTrip()
{
    for (const QString &path : {QStringLiteral("/m/100% #1?.mp3"), QStringLiteral("/m/سلام دنیا.wav"),
                                QStringLiteral("/m/a b/[x]&y.ogg")}) {
        const Song s = FolderMusicSource::songFromPath(path, QDateTime::fromSecsSinceEpoch(1'700'000'000));
        QVERIFY2(!s.uri.contains(QLatin1Char(' ')) && !s.uri.contains(QLatin1Char('#')), qPrintable(s.uri));
        QCOMPARE(QUrl(s.uri).toLocalFile(), path);
        QCOMPARE(s.dateAdded, 1'700'000'000);
    }
}

void TestMusicCore::queueOperations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<qint64>>("songs");
    QTest::addColumn<qsizetype>("index");

    // Start from [1, 2, 3, 4] at index 1 unless the operation starts its own queue.
    QTest::newRow("start skips repeats, first found") << "start 1 2 1 3 @2" << QList<qint64>{1, 2, 3} << qsizetype(0);
    // The repeat goes first and the clamping after it: 1, 2, 1, 3 becomes 1, 2, 3, and 9 becomes
    // the last index, 2.
    QTest::newRow("start clamps the index") << "start 1 2 1 3 @9" << QList<qint64>{1, 2, 3} << qsizetype(2);
    // Song 2 is taken out, leaving 1, 3, 4, and put back at 3. The target counts places in the
    // finished list, and the index goes along with the song.
    QTest::newRow("move current keeps it current") << "move 1 3" << QList<qint64>{1, 3, 4, 2} << qsizetype(3);
    // Song 4 lands in front of the current song 2, which shifts from 1 to 2, so the index has to
    // follow.
    QTest::newRow("move a later song before current") << "move 3 0" << QList<qint64>{4, 1, 2, 3} << qsizetype(2);
    // 99 is clamped to 3. Song 1 leaves its place before the current song, whose index drops from
    // 1 to 0.
    QTest::newRow("move to far end clamps") << "move 0 99" << QList<qint64>{2, 3, 4, 1} << qsizetype(0);
    // The current song cannot be removed; the queue comes back as it was.
    QTest::newRow("remove current changes nothing") << "remove 1" << QList<qint64>{1, 2, 3, 4} << qsizetype(1);
    // One song fewer before the current one, so the index drops from 1 to 0 and still means song
    // 2.
    QTest::newRow("remove before current") << "remove 0" << QList<qint64>{2, 3, 4} << qsizetype(0);
    QTest::newRow("remove out of range") << "remove 9" << QList<qint64>{1, 2, 3, 4} << qsizetype(1);
    // A song already queued is not queued again, nor moved to the end.
    QTest::newRow("add a queued song") << "add 3" << QList<qint64>{1, 2, 3, 4} << qsizetype(1);
    QTest::newRow("add a new song") << "add 5" << QList<qint64>{1, 2, 3, 4, 5} << qsizetype(1);
    // Song 4 moves from place 3 to place 2, right behind the current song, instead of being queued
    // a second time.
    QTest::newRow("play next moves a queued song") << "next 4" << QList<qint64>{1, 2, 4, 3} << qsizetype(1);
    QTest::newRow("play next of current") << "next 2" << QList<qint64>{1, 2, 3, 4} << qsizetype(1);
    QTest::newRow("jump clamps") << "jump -3" << QList<qint64>{1, 2, 3, 4} << qsizetype(0);
}

// Reads the row's text as a small command, a verb followed by its numbers, and runs it on a fresh
// queue. Operations return a new queue and leave the old one alone, hence the assignments.
void TestMusicCore::queueOperations()
{
    QFETCH(QString, operation);
    QFETCH(QList<qint64>, songs);
    QFETCH(qsizetype, index);
    const QStringList words = operation.split(QLatin1Char(' '));
    // The leading colons reach the helper function, which the fetched variable songs hides here.
    PlayQueue queue = PlayQueue::start(::songs({1, 2, 3, 4}), 1);
    const QString verb = words.first();
    if (verb == QLatin1String("start")) {
        QList<Song> list;
        qsizetype at = 0;
        for (const QString &w : words.mid(1)) {
            // A word beginning with "@" is the start index, the others are song ids in order.
            if (w.startsWith(QLatin1Char('@')))
                at = w.mid(1).toLongLong();
            else
                list.append(song(w.toLongLong()));
        }
        queue = PlayQueue::start(list, at);
    } else if (verb == QLatin1String("move")) {
        queue = queue.move(words[1].toLongLong(), words[2].toLongLong());
    } else if (verb == QLatin1String("remove")) {
        queue = queue.removeAt(words[1].toLongLong());
    } else if (verb == QLatin1String("add")) {
        queue = queue.add(song(words[1].toLongLong()));
    } else if (verb == QLatin1String("next")) {
        queue = queue.playNext(song(words[1].toLongLong()));
    } else if (verb == QLatin1String("jump")) {
        queue = queue.jumpTo(words[1].toLongLong());
    }
    QCOMPARE(ids(queue.songs), songs);
    QCOMPARE(queue.index, index);
    checkInvariants(queue);
}

void TestMusicCore::queueReading_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QList<qint64>>("songs");
    QTest::addColumn<QList<qint64>>("original");
    QTest::addColumn<qsizetype>("index");

    const QString a = R"({"id":1,"uri":"u1"})", b = R"({"id":2,"uri":"u2"})", c = R"({"id":3,"uri":"u3"})";
    // Puts a queue's JSON together. The last argument is pasted in right behind the original list,
    // so it either is empty or brings its own leading comma.
    auto q = [](const QString &songs, const QString &original, const QString &rest) {
        return QStringLiteral(R"({"songs":[%1],"original":[%2]%3})").arg(songs, original, rest);
    };
    QTest::newRow("shuffled, exact permutation")
        << q(c + "," + a + "," + b, "1,2,3", R"(,"index":0,"shuffled":true)") << QList<qint64>{3, 1, 2}
        << QList<qint64>{1, 2, 3} << qsizetype(0);
    // Song 9 is not among the songs, so the stored original is dropped and the songs' own order
    // takes its place.
    QTest::newRow("original names a stranger")
        << q(a + "," + b, "1,9", "") << QList<qint64>{1, 2} << QList<qint64>{1, 2} << qsizetype(0);
    // Both lists have three entries, but 1 stands twice and 3 is missing; a check of the count
    // alone would accept it.
    QTest::newRow("original right count, no permutation")
        << q(a + "," + b + "," + c, "1,1,2", R"(,"index":2)") << QList<qint64>{1, 2, 3} << QList<qint64>{1, 2, 3}
        << qsizetype(2);
    // Index 3 means song 3 in the stored list. With the second song 1 dropped, that song stands at
    // 2, so the index is 2.
    QTest::newRow("songs repeat an id, index follows its song")
        << q(a + "," + b + "," + a + "," + c, "1,2,1,3", R"(,"index":3)") << QList<qint64>{1, 2, 3}
        << QList<qint64>{1, 2, 3} << qsizetype(2);
    // 40 is clamped to the last of two songs, index 1.
    QTest::newRow("index beyond the end") << q(a + "," + b, "1,2", R"(,"index":40)") << QList<qint64>{1, 2}
                                          << QList<qint64>{1, 2} << qsizetype(1);
    // A queue without its original list is refused, whereas one with an original that does not fit
    // is repaired. An empty songs column stands for refusal.
    QTest::newRow("no original key") << QStringLiteral(R"({"songs":[%1]})").arg(a) << QList<qint64>{}
                                     << QList<qint64>{} << qsizetype(0);
    QTest::newRow("empty songs") << q("", "", "") << QList<qint64>{} << QList<qint64>{} << qsizetype(0);
    // One unreadable song refuses the whole queue.
    QTest::newRow("bad song") << q(R"({"id":"x","uri":"u"})", "1", "") << QList<qint64>{} << QList<qint64>{}
                              << qsizetype(0);
    QTest::newRow("shuffled of the wrong kind") << q(a, "1", R"(,"shuffled":"yes")") << QList<qint64>{}
                                                << QList<qint64>{} << qsizetype(0);
}

// An empty expected list means that nothing may be returned. Otherwise the lists and the index are
// compared, and the queue has to survive writing and reading unchanged.
void TestMusicCore::queueReading()
{
    QFETCH(QString, json);
    QFETCH(QList<qint64>, songs);
    QFETCH(QList<qint64>, original);
    QFETCH(qsizetype, index);
    const auto queue = PlayQueue::fromJson(Json::parse(json.toStdString()));
    if (songs.isEmpty()) {
        QVERIFY(!queue);
        return;
    }
    QVERIFY(queue);
    QCOMPARE(ids(queue->songs), songs);
    QCOMPARE(ids(queue->original), original);
    QCOMPARE(queue->index, index);
    QSet<qint64> a(songs.begin(), songs.end()), b(original.begin(), original.end());
    QCOMPARE(a, b);
    // What is written reads back the same.
    QVERIFY(PlayQueue::fromJson(queue->toJson()) == queue);
}

// Runs 20 seeds of 300 random operations, 6,000 in all, and checks the queue after each step. The
// seeds are fixed, so a failure comes back in the next run at the seed and step it prints.
void TestMusicCore::queueInvariantsUnderRandomOperations()
{
    for (quint32 seed = 1; seed <= 20; ++seed) {
        QRandomGenerator random(seed);
        // Shuffles draw from a generator of their own, so a change in how many numbers a shuffle
        // uses does not change which operations are picked.
        const auto shuffleRandom = seeded(seed * 7919);
        PlayQueue queue;
        for (int step = 0; step < 300; ++step) {
            const int pick = random.bounded(9);
            // The upper bound is left out, giving ids 1 to 11. So few ids make it likely that a
            // song is already queued, which is the harder case for add and playNext.
            const qint64 id = random.bounded(1, 12);
            const qsizetype n = queue.songs.size();
            // Goes from -1 to n + 1, so indexes just outside the queue are tried at both ends, on
            // an empty queue as well.
            const qsizetype i = random.bounded(-1, int(n) + 2);
            const qsizetype j = random.bounded(-1, int(n) + 2);
            // Read before the operation, since the queue is replaced below. An empty queue has no
            // current song to ask for an id.
            const std::optional<qint64> currentBefore = queue.isEmpty() ? std::nullopt
                                                                        : std::optional(queue.currentSong()->id);
            switch (pick) {
            // The list holds id twice, and three times when it is 1 to 4, so start has repeats to
            // drop whatever was drawn.
            case 0: queue = PlayQueue::start(songs({1, 2, 3, id, 4, id}), i, random.bounded(2), shuffleRandom); break;
            case 1: queue = queue.withShuffle(random.bounded(2), shuffleRandom); break;
            // next and previous may have no answer, as on an empty queue; the queue then stays as
            // it is.
            case 2: queue = queue.next(PlayerRepeat::all).value_or(queue); break;
            case 3: queue = queue.previous().value_or(queue); break;
            case 4: queue = queue.jumpTo(i); break;
            case 5: queue = queue.move(i, j); break;
            case 6: queue = queue.add(song(id)); break;
            case 7: queue = queue.playNext(song(id)); break;
            case 8: queue = queue.removeAt(i); break;
            }
            checkInvariants(queue);
            // A failed check inside checkInvariants returns from that function alone. Without this
            // question the loop would run on and bury the first failure under later ones.
            if (QTest::currentTestFailed()) {
                qWarning("seed %u step %d operation %d", seed, step, pick);
                return;
            }
            // Moving, removing, shuffling and queueing keep the current song.
            if (currentBefore && (pick == 1 || pick == 5 || pick == 6 || pick == 7 || pick == 8))
                QCOMPARE(queue.currentSong()->id, *currentBefore);
        }
    }
}

// Starting shuffled at index 3 puts song 4 in front, at index 0, and keeps the given order in
// original. Switching shuffle off brings that order back, with the index again on song 4, now at
// 3.
void TestMusicCore::shuffleKeepsCurrentAndOriginal()
{
    const PlayQueue queue = PlayQueue::start(songs({1, 2, 3, 4, 5, 6}), 3, true, seeded(42));
    QCOMPARE(queue.index, 0);
    QCOMPARE(queue.currentSong()->id, 4);
    QCOMPARE(ids(queue.original), (QList<qint64>{1, 2, 3, 4, 5, 6}));
    const PlayQueue off = queue.withShuffle(false);
    QCOMPARE(off.index, 3);
    QCOMPARE(ids(off.songs), (QList<qint64>{1, 2, 3, 4, 5, 6}));
    QVERIFY(!queue.next(PlayerRepeat::off) || queue.songs.size() > 1);
    const PlayQueue last = off.jumpTo(5);
    // At the end with repeat off there is no next song.
    QVERIFY(!last.next(PlayerRepeat::off));
    // Repeating one song does not hold back an asked-for next: from the last place, 5, it goes
    // round to 0.
    QCOMPARE(last.next(PlayerRepeat::one)->index, 0);
    // previous takes no repeat mode and goes round from the first song to the last.
    QCOMPARE(off.jumpTo(0).previous()->index, 5);
}

void TestMusicCore::groupsSortsAndSearch_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QStringList>("expected");

    // Persian names before Latin ones, as the Persian order has them.
    QTest::newRow("folders, songs without one in سایر") << "folders" << QStringList{"سایر: B", "b: z", "Rock: a c"};
    // A song without an artist and one marked "<unknown>" fall into the same group. Names that
    // differ in letter case stay separate groups.
    QTest::newRow("artists") << "artists" << QStringList{"خواننده ناشناس: a B", "Moein: z", "moein: c"};
    // Song z has an empty album and is grouped with the songs that have none.
    QTest::newRow("albums") << "albums" << QStringList{"بدون آلبوم: a B z", "Gold: c"};
    QTest::newRow("sort by title") << "sort title" << QStringList{"a", "B", "c", "z"};
    QTest::newRow("sort newest") << "sort newest" << QStringList{"z", "c", "B", "a"};
    // The lengths are 900, 300, 100 and 0, so the song of unknown length comes last.
    QTest::newRow("sort longest") << "sort longest" << QStringList{"c", "a", "z", "B"};
    QTest::newRow("search, any case") << "search MOE" << QStringList{"c", "z"};
    // Each word may match in a different field: "moein" is the artist of both c and z, and "c"
    // then rules out z.
    QTest::newRow("search spans fields") << "search c moein" << QStringList{"c"};
    // The search also looks at the name shown in place of a missing artist, so what the user sees
    // can be found.
    QTest::newRow("search a substitute name") << "search ناشناس" << QStringList{"a", "B"};
    // A search of nothing but blanks finds nothing, rather than the whole library.
    QTest::newRow("search of blanks") << "search    " << QStringList{};
}

// One library of four songs serves all rows. The row's first word picks the view, and each view is
// flattened to text: a group becomes its name, a colon and its titles, a list of songs just the
// titles.
void TestMusicCore::groupsSortsAndSearch()
{
    QFETCH(QString, view);
    QFETCH(QStringList, expected);
    MusicLibraryState state;
    auto make = [](qint64 id, const char *title, std::optional<QString> folder, std::optional<QString> artist,
                   std::optional<QString> album, qint64 added, qint64 length) {
        Song s = song(id, QString::fromUtf8(title), std::move(artist));
        s.folder = std::move(folder);
        s.album = std::move(album);
        s.dateAdded = added;
        s.durationMs = length;
        return s;
    };
    // Each field is chosen to tell the orders apart: times rise from 10 to 40 while lengths go
    // 300, 0, 900, 100. Song B has no folder and z an empty album.
    state.songs = {make(1, "a", QStringLiteral("Rock"), std::nullopt, std::nullopt, 10, 300),
                   make(2, "B", std::nullopt, QStringLiteral("<unknown>"), std::nullopt, 20, 0),
                   make(3, "c", QStringLiteral("Rock"), QStringLiteral("moein"), QStringLiteral("Gold"), 30, 900),
                   make(4, "z", QStringLiteral("b"), QStringLiteral("Moein"), QString(), 40, 100)};
    QStringList got;
    auto titles = [](const QList<Song> &list) {
        QStringList out;
        for (const Song &s : list)
            out.append(s.title);
        return out.join(QLatin1Char(' '));
    };
    auto groups = [&](const std::vector<SongGroupEntry> &entries) {
        for (const auto &g : entries)
            got.append(g.name + QStringLiteral(": ") + titles(g.songs));
    };
    if (view == QLatin1String("folders"))
        groups(state.folders());
    else if (view == QLatin1String("artists"))
        groups(state.artists());
    else if (view == QLatin1String("albums"))
        groups(state.albums());
    else if (view.startsWith(QLatin1String("sort "))) {
        // Cuts off the five characters of "sort ". The name has to be one that sortFromName knows,
        // since its answer is used unchecked.
        state.sort = *sortFromName(view.mid(5));
        got = titles(state.sortedSongs()).split(QLatin1Char(' '));
    } else {
        const QString found = titles(state.search(view.mid(7)));
        // Splitting an empty text gives a list of one empty text, which would not equal the
        // expected empty list.
        got = found.isEmpty() ? QStringList() : found.split(QLatin1Char(' '));
    }
    // The first entry, the group of unknown artists, is left out of the sorting, so its place at
    // the front is still tested.
    if (view == QLatin1String("artists")) {
        // "Moein" and "moein" are equal lower-cased: their order is not settled.
        std::sort(got.begin() + 1, got.end());
        std::sort(expected.begin() + 1, expected.end());
    }
    QCOMPARE(got, expected);
}

// Damaged values must cost as little as possible: unreadable entries are dropped and the readable
// ones beside them kept. The values are stored before the controller is made, as its state is
// looked at without any load.
void TestMusicCore::storedLibraryValuesOfTheWrongKind()
{
    QTemporaryDir dir;
    LocalStore store(dir.path());
    store.init();
    // Leaves 5 and 6: the text is dropped, 6.7 is cut to 6 and the second 5 is a repeat.
    store.set(QStringLiteral("player_likes"), Json::parse(R"([5, "x", 6.7, 5])"));
    // Leaves two counts, 3 for song 5 and 1 for song 7. A key that is no number and a count that
    // is text are dropped, and 1.9 is cut to 1.
    store.set(QStringLiteral("player_plays"), Json::parse(R"({"5": 3, "x": 2, "6": "many", "7": 1.9})"));
    store.set(QStringLiteral("player_recent"), Json(QStringLiteral("oops").toStdString()));
    // The second playlist has a number for an id and no name, the third a text where its songs
    // should be; the first alone is whole.
    store.set(QStringLiteral("player_playlists"),
              Json::parse(R"([{"id":"p","name":"Run","songIds":[5]}, {"id":3}, {"id":"q","name":"x","songIds":"no"}])"));
    // A sort that is not a name falls back to sorting by title.
    store.set(QStringLiteral("player_sort"), Json(7));
    // Song 6 has no pair and song 7 a negative length, so the pair of song 5 is the one entry
    // left.
    store.set(QStringLiteral("player_durations"), Json::parse(R"({"5":[1000, 20], "6":"x", "7":[-1, 3]})"));
    MusicLibraryController library(store);
    const MusicLibraryState &state = library.state();
    QCOMPARE(state.liked, (QList<qint64>{5, 6}));
    QCOMPARE(state.plays.value(5), 3);
    QCOMPARE(state.plays.value(7), 1);
    QCOMPARE(state.plays.size(), 2);
    QVERIFY(state.recent.isEmpty());
    QCOMPARE(state.playlists.size(), 1);
    QCOMPARE(state.playlists.first().name, QStringLiteral("Run"));
    QCOMPARE(state.sort, SongSort::title);
    const LengthCache cache = MusicLibraryController::readLengthCache(store);
    QCOMPARE(cache.size(), 1);
    QCOMPARE(cache.value(5), (KnownLength{1000, 20}));
}

void TestMusicCore::likesPlaysAndPlaylists()
{
    QTemporaryDir dir;
    LocalStore store(dir.path());
    store.init();
    MusicLibraryController library(store);
    // One play more than the recent list holds: song 1, the oldest, falls out and 51 stands first.
    for (qint64 id = 1; id <= 51; ++id)
        library.countPlay(song(id));
    // Playing 51 again raises its count to 2 but gives it no second place in the recent list.
    library.countPlay(song(51));
    QCOMPARE(library.state().recent.size(), 50);
    QCOMPARE(library.state().recent.first(), 51);
    QVERIFY(!library.state().recent.contains(1));
    QCOMPARE(library.state().plays.value(51), 2);
    // The store already has the new count, with no separate save.
    QVERIFY(store.get(QStringLiteral("player_plays"))["51"] == Json(2));

    // Song 3 is liked, then 4, then 3 is unliked and liked again. A new like goes to the end, so
    // the result is 4, 3 and not 3, 4.
    library.toggleLike(song(3));
    library.toggleLike(song(4));
    library.toggleLike(song(3));
    library.toggleLike(song(3));
    QVERIFY(store.get(QStringLiteral("player_likes")) == Json::parse("[4, 3]"));

    // Blanks around the name are cut, on creating as on renaming.
    const Playlist list = library.createPlaylist(QStringLiteral("  Run  "));
    QCOMPARE(list.name, QStringLiteral("Run"));
    library.addToPlaylist(list.id, song(8));
    library.addToPlaylist(list.id, song(8));
    library.addToPlaylist(list.id, song(9));
    // Song 8 was added twice and is removed once; the list read back below holds 9 alone.
    library.removeFromPlaylist(list.id, song(8));
    library.renamePlaylist(list.id, QStringLiteral(" Walk "));
    // A second controller over the same store proves that the changes were written, not just held
    // in memory.
    MusicLibraryController reread(store);
    QCOMPARE(reread.state().playlists.size(), 1);
    QCOMPARE(reread.state().playlists.first().name, QStringLiteral("Walk"));
    QCOMPARE(reread.state().playlists.first().songIds, (QList<qint64>{9}));
    QCOMPARE(reread.state().liked, (QList<qint64>{4, 3}));
    library.deletePlaylist(list.id);
    QVERIFY(MusicLibraryController(store).state().playlists.isEmpty());
}

// The tests defined below this line still belong to the run, because their slots are declared in
// the class above.
QTEST_GUILESS_MAIN(TestMusicCore)
#include "tst_music_core.moc"

// The Persian alphabet's order, not the code points' (which put پ, چ, ژ and گ after ی), letter case ignored and
// numbers compared as numbers; the songs, the artists' and albums' groups and the artist sort all follow it.
void TestMusicCore::persianOrder()
{
    const QStringList alphabet{QStringLiteral("الف"), QStringLiteral("ب"), QStringLiteral("پ"), QStringLiteral("ج"),
                               QStringLiteral("چ"), QStringLiteral("ز"), QStringLiteral("ژ"), QStringLiteral("ک"),
                               QStringLiteral("گ"), QStringLiteral("ی")};
    QList<Song> list;
    qint64 id = 1;
    // Given backwards, and each letter also inside a longer word.
    for (auto it = alphabet.crbegin(); it != alphabet.crend(); ++it) {
        // The added letter makes each title a word longer than its letter, and chopped(1) takes it
        // off again before the comparison.
        Song s = song(id++, *it + QStringLiteral("ر"));
        s.artist = *it + QStringLiteral("ر");
        s.album = *it;
        list.append(s);
    }
    FolderMusicSource::sortByTitle(list);
    QStringList titles;
    for (const Song &s : list)
        titles.append(s.title.chopped(1));
    QCOMPARE(titles, alphabet);

    MusicLibraryState state;
    state.songs = list;
    // Turned round, so the groups and the artist sort cannot come out right merely by keeping the
    // order they were given.
    std::reverse(state.songs.begin(), state.songs.end());
    QStringList albums;
    for (const auto &group : state.albums())
        albums.append(group.name);
    QCOMPARE(albums, alphabet);
    state.sort = SongSort::artist;
    QStringList artists;
    for (const Song &s : state.sortedSongs())
        artists.append(s.artist->chopped(1));
    QCOMPARE(artists, alphabet);

    const NameOrder order;
    // Compared letter by letter, "10" would come before "2". The next line asks the same of
    // Persian digits.
    QVERIFY(order.less(QStringLiteral("track 2"), QStringLiteral("track 10")));
    QVERIFY(order.less(QStringLiteral("۲ آهنگ"), QStringLiteral("۱۰ آهنگ")));
    QVERIFY(order.less(QStringLiteral("ABB"), QStringLiteral("abc")));
    // By code points the capital A would put "Abd" first, so this pair shows that case is ignored.
    QVERIFY(order.less(QStringLiteral("abc"), QStringLiteral("Abd")));
}

// A folder too large or too slow to read whole: the scan keeps what it found and says it was cut.
void TestMusicCore::scanLimits_data()
{
    QTest::addColumn<int>("maxEntries");
    QTest::addColumn<int>("msPerFolder"); // what the injected clock moves for each folder listed
    QTest::addColumn<bool>("cut");

    // Seven folders, the top one and six below it, move the clock by 7,000 ms at most, well under
    // 60,000.
    QTest::newRow("within both limits") << 1000 << 1000 << false;
    // The tree has 24 entries below the top, six folders and 18 files, so a limit of 7 ends the
    // scan part way.
    QTest::newRow("the entry limit") << 7 << 0 << true;
    // The clock stands at 25,000, 50,000 and 75,000 after the first three listings and passes the
    // limit of 60,000 at the third, when one subfolder can already have been read.
    QTest::newRow("the time limit") << 1000 << 25'000 << true;
}

void TestMusicCore::scanLimits()
{
    QFETCH(int, maxEntries);
    QFETCH(int, msPerFolder);
    QFETCH(bool, cut);
    QTemporaryDir dir;
    for (int f = 0; f < 6; ++f) {
        for (int n = 0; n < 3; ++n)
            touch(dir.filePath(QStringLiteral("f%1/s%2.mp3").arg(f).arg(n)));
    }
    qint64 now = 0;
    ScanOptions options;
    options.maxEntries = maxEntries;
    // The scan reads its time from this variable, so the test passes a minute without waiting for
    // one.
    options.elapsedMs = [&now] { return now; };
    options.beforeListing = [&now, msPerFolder](const QString &) { now += msPerFolder; };
    const ScanResult result = FolderMusicSource::scanFolder(dir.path(), {}, {}, options);
    QCOMPARE(result.cut, cut);
    QVERIFY(!result.cancelled);
    // How many songs a cut scan has found is left open; it must be some and not all 18.
    if (cut) {
        QVERIFY(!result.songs.isEmpty());
        QVERIFY(result.songs.size() < 18);
    } else {
        QCOMPARE(result.songs.size(), 18);
    }
    // Pins the limits used when a caller sets none. The time row above relies on the second.
    QCOMPARE(ScanOptions().maxEntries, 200'000);
    QCOMPARE(ScanOptions().timeLimitMs, 60'000);
}

// A new folder chosen and its scan stopped: the library shows the folder before, and that folder stays the chosen
// one, said in one sentence (the next refresh scans what is shown, not a folder never seen). A first scan stopped
// keeps its choice: there is nothing to go back to.
void TestMusicCore::aStoppedScanOfANewFolderKeepsTheOldOne()
{
    QTemporaryDir dir;
    LocalStore store(dir.filePath(QStringLiteral("Documents")));
    store.init();
    const QString old = dir.filePath(QStringLiteral("Old"));
    const QString huge = dir.filePath(QStringLiteral("Huge"));
    touch(old + QStringLiteral("/kept.mp3"));
    touch(huge + QStringLiteral("/never.mp3"));
    store.set(QLatin1String(FolderMusicSource::folderKey), Json(old.toStdString()));

    // The semaphore starts empty, so a scan that acquires it waits on its pool thread until the
    // test releases it. It is shared by the hook, so it lives as long as a scan that may still be
    // using it.
    auto gate = std::make_shared<QSemaphore>(0);
    MusicLibraryController::Options options;
    options.readHeaderLengths = false;
    // Answers at once with the new folder, where a user would be shown a dialog.
    options.picker = [&huge](auto answer) { answer(huge); };
    // Holds the new folder's scan alone; the old folder is scanned without waiting.
    options.scan.beforeListing = [gate, huge](const QString &folder) {
        if (folder == huge)
            gate->acquire();
    };
    MusicLibraryController library(store, options);
    // false scans the folder already chosen, true asks the picker for one first.
    library.load(false);
    QTRY_COMPARE(library.status(), MusicLibraryController::Ready);
    QCOMPARE(library.songCount(), 1);

    QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
    library.load(true);
    QCOMPARE(library.status(), MusicLibraryController::Loading);
    // The new choice is stored as soon as its scan begins, so cancelling has to put the old one
    // back. A fresh source over the same store shows what is stored.
    QCOMPARE(FolderMusicSource(store, {}).folder(), huge);
    library.cancelScan();
    // Checked without waiting: cancelling takes effect inside the call, though the scan's thread
    // is still held.
    QCOMPARE(library.status(), MusicLibraryController::Ready);
    QCOMPARE(library.state().songs.first().title, QStringLiteral("kept"));
    QCOMPARE(FolderMusicSource(store, {}).folder(), old);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().first().toString(), QString::fromUtf8(musicscreentexts::scanStoppedKeptFolder));
    // Lets the held scan finish, waits for its thread and then delivers what it posted. A late
    // answer would show up in the next check, which must still find the old song.
    gate->release();
    QThreadPool::globalInstance()->waitForDone(5000);
    QCoreApplication::processEvents();
    QCOMPARE(library.state().songs.first().title, QStringLiteral("kept"));

    // The refresh scans the folder shown.
    library.load(false);
    QTRY_COMPARE(library.status(), MusicLibraryController::Ready);
    QCOMPARE(library.state().songs.first().title, QStringLiteral("kept"));

    // A first scan stopped: its folder stays chosen, and nothing is said.
    LocalStore fresh(dir.filePath(QStringLiteral("Fresh")));
    fresh.init();
    // The same options serve again: the one release above went to the first held scan, so the gate
    // is shut for this one.
    MusicLibraryController first(fresh, options);
    first.load(true);
    QCOMPARE(first.status(), MusicLibraryController::Loading);
    first.cancelScan();
    QCOMPARE(FolderMusicSource(fresh, {}).folder(), huge);
    // Still the one message from before, so this cancelling said nothing.
    QCOMPARE(messages.size(), 1);
    // The held thread has to be let go before the test ends, or it would wait for ever in the
    // pool.
    gate->release();
    QThreadPool::globalInstance()->waitForDone(5000);
}

// A scan that hangs (a network folder that stopped answering) never holds the user: it can be stopped, which
// shows the library as it was at once, or the folder changed, which scans the new one; the hung scan's answer,
// when it comes, is dropped. A time-limited scan keeps what it found and says so once.
void TestMusicCore::aScanCanBeLeftOrReplaced()
{
    QTemporaryDir dir;
    LocalStore store(dir.filePath(QStringLiteral("Documents")));
    store.init();
    const QString slow = dir.filePath(QStringLiteral("Slow"));
    const QString other = dir.filePath(QStringLiteral("Other"));
    touch(slow + QStringLiteral("/hung.mp3"));
    touch(other + QStringLiteral("/fine.mp3"));
    store.set(QLatin1String(FolderMusicSource::folderKey), Json(slow.toStdString()));

    auto gate = std::make_shared<QSemaphore>(0);
    MusicLibraryController::Options options;
    options.readHeaderLengths = false;
    options.picker = [&other](auto answer) { answer(other); };
    // The hook runs on the scan's thread, so waiting here stands for a folder that does not answer
    // while the test's own thread stays free.
    options.scan.beforeListing = [gate, slow](const QString &folder) {
        if (folder == slow)
            gate->acquire();
    };
    {
        MusicLibraryController library(store, options);
        library.load(false);
        QCOMPARE(library.status(), MusicLibraryController::Loading);
        library.cancelScan();
        // No earlier list exists, so the library as it was is an empty one, ready and with no
        // songs.
        QCOMPARE(library.status(), MusicLibraryController::Ready);
        QCOMPARE(library.songCount(), 0);
        gate->release();
        QTest::qWait(50);
        QThreadPool::globalInstance()->waitForDone(5000);
        QCoreApplication::processEvents();
        QCOMPARE(library.songCount(), 0); // the left scan's answer is nobody's

        // Another folder chosen during a hung scan scans that one.
        library.load(false);
        // The chosen folder is still the slow one and the gate is shut again, so this load hangs
        // like the first.
        QCOMPARE(library.status(), MusicLibraryController::Loading);
        // The picker answers with the other folder, whose scan never meets the gate and can finish
        // while the first still hangs.
        library.load(true);
        QTRY_COMPARE(library.status(), MusicLibraryController::Ready);
        QCOMPARE(library.songCount(), 1);
        QCOMPARE(library.state().songs.first().title, QStringLiteral("fine"));
        // Now the replaced scan ends too; its song, hung, must not take the place of fine.
        gate->release();
        QThreadPool::globalInstance()->waitForDone(5000);
        QCoreApplication::processEvents();
        QCOMPARE(library.state().songs.first().title, QStringLiteral("fine"));
    }

    // The time limit: what was found is kept, and one Persian sentence tells it.
    qint64 now = 0;
    MusicLibraryController::Options limited;
    limited.readHeaderLengths = false;
    limited.scan.elapsedMs = [&now] { return now; };
    int listed = 0;
    // The first listing leaves the clock at 0 and the second moves it to 61,000, past the limit of
    // 60,000. The top folder is therefore read and the one below it is not.
    limited.scan.beforeListing = [&now, &listed](const QString &) { now += listed++ ? 61'000 : 0; };
    // A subfolder is needed for a second listing to take place; its three songs are the ones the
    // limit cuts off.
    for (int n = 0; n < 3; ++n)
        touch(other + QStringLiteral("/deeper/more%1.mp3").arg(n));
    // The store still names the other folder, chosen in the block above, so this controller scans
    // it without asking.
    MusicLibraryController library(store, limited);
    QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
    library.load(false);
    QTRY_COMPARE(library.status(), MusicLibraryController::Ready);
    // The message comes once for the whole scan.
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QString::fromUtf8(musicscreentexts::scanCut));
    QCOMPARE(library.songCount(), 1); // the top folder's song, read before the limit
}

namespace {

// Holds every scan of `folder` at its first listing until released (or the holder goes).
struct ScanGate
{
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>(0);
    // Releases far more than the tests use, so a scan still waiting gets through even when a
    // failed check leaves the test early. Without it that thread would block the pool's waiting at
    // exit.
    ~ScanGate() { gate->release(1000); }
    void hold(MusicLibraryController::Options &options, const QString &folder)
    {
        // Copies the shared pointer under its own name instead of capturing this, so a scan may
        // outlive the ScanGate. Folders below the held one pass freely, so one release is enough
        // for one scan.
        options.scan.beforeListing = [gate = gate, folder](const QString &listed) {
            if (listed == folder)
                gate->acquire();
        };
    }
};

QStringList titles(const QList<Song> &songs)
{
    QStringList out;
    for (const Song &s : songs)
        out.append(s.title);
    return out;
}

// Waits for the writes of the kept list, which run on the pool.
void settle()
{
    // The order matters: the pool's work may post results to this thread, and these are delivered
    // by the second line once all of it is done.
    QThreadPool::globalInstance()->waitForDone(5000);
    QCoreApplication::processEvents();
}

} // namespace

// A new run (a new controller over the same store) shows the songs the last run's scan found before its own scan
// of the folder ends, as a refresh of a library already shown; the scan then takes out a song whose file went
// meanwhile, and the list kept for the next run loses it too.
void TestMusicCore::theKeptLibraryShowsWhileTheFolderIsScannedAgain()
{
    QTemporaryDir dir;
    LocalStore store(dir.filePath(QStringLiteral("Documents")));
    store.init();
    // The kept list carries the account it was made under, and it is checked again at the end of
    // the test.
    store.set(QLatin1String(storekeys::storeAccount), Json("u-17"));
    const QString music = dir.filePath(QStringLiteral("Music"));
    // The songs lie in three folders, while their titles alone give the expected order.
    for (const char *name : {"a/aria", "b/blues", "c/canon"})
        touch(music + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".mp3"));
    store.set(QLatin1String(FolderMusicSource::folderKey), Json(music.toStdString()));
    MusicLibraryController::Options options;
    options.readHeaderLengths = false;
    // The path is worked out from the store alone, so the test can look at the file without a
    // controller.
    const QString kept = MusicLibraryController::storedLibraryPath(store);
    {
        // This controller goes at the end of the block, as when the program is closed; settling
        // first makes sure its list is on disk.
        MusicLibraryController first(store, options);
        first.load(false);
        QTRY_COMPARE(first.status(), MusicLibraryController::Ready);
        QCOMPARE(first.songCount(), 3);
        settle();
    }
    QVERIFY(QFile::exists(kept));
    // The list tells what a user listens to, so nobody but the owner may read or write the file.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    // Qt may also report rights for the current user, so the mask keeps just the bits to be
    // judged.
    QCOMPARE(QFile::permissions(kept) & (others | QFile::ReadOwner | QFile::WriteOwner),
             QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner));

    // Removed between the two runs, so the kept list names a file that is gone.
    QVERIFY(QFile::remove(music + QStringLiteral("/b/blues.mp3")));
    ScanGate gate;
    gate.hold(options, music);
    MusicLibraryController second(store, options);
    second.load(false);
    // There are two stages while status is Loading: first restoring, as the kept list is read,
    // then refreshing, once its songs are shown and the scan goes on behind them. Neither flag may
    // be seen in the other's stage.
    QCOMPARE(second.status(), MusicLibraryController::Loading);
    QVERIFY(second.restoring());
    QVERIFY(!second.refreshing());
    // The kept songs, in their order, while the scan waits at the folder's first listing.
    QTRY_VERIFY(!second.restoring());
    QCOMPARE(titles(second.state().songs), QStringList({"aria", "blues", "canon"}));
    QCOMPARE(second.status(), MusicLibraryController::Loading);
    QVERIFY(second.refreshing());
    // The removed song is still shown, with its full address, until the scan has found it gone.
    QCOMPARE(second.state().songs.at(1).uri, QUrl::fromLocalFile(music + QStringLiteral("/b/blues.mp3")).toString());
    gate.gate->release();
    QTRY_COMPARE(second.status(), MusicLibraryController::Ready);
    // The scan's result replaces the kept list instead of being added to it, so blues disappears.
    QCOMPARE(titles(second.state().songs), QStringList({"aria", "canon"}));
    settle();
    // Read straight from the file, past the controller, to see what the next run would be given.
    const auto reread = storedlibrary::read(kept);
    QVERIFY(reread);
    QCOMPARE(titles(reread->songs), QStringList({"aria", "canon"}));
    QCOMPARE(reread->folder, music);
    QCOMPARE(reread->account, QStringLiteral("u-17"));

    // Signing out forgets the list; a write still under way when it went does not bring it back.
    MusicLibraryController::forgetStoredLibrary(store);
    QVERIFY(!QFile::exists(kept));
    QVERIFY(!storedlibrary::write(kept, *reread, 1));
    QVERIFY(!QFile::exists(kept));
}

void TestMusicCore::aKeptListThatDoesNotFitIsScannedAfresh_data()
{
    QTest::addColumn<QString>("damage");
    // Each text is both the row's name and the switch that aKeptListThatDoesNotFitIsScannedAfresh
    // compares with.
    for (const char *damage : {"cut short", "one byte changed", "another format", "empty", "too large", "another folder",
                               "another account", "a song outside the folder", "a count beyond the songs"})
        QTest::newRow(damage) << QString::fromLatin1(damage);
}

// The kept list is only ever a head start: one that does not read whole and unchanged, or is of another folder or
// account, shows nothing; the folder is scanned afresh behind the busy state, and a good list replaces it.
void TestMusicCore::aKeptListThatDoesNotFitIsScannedAfresh()
{
    QFETCH(QString, damage);
    QTemporaryDir dir;
    LocalStore store(dir.filePath(QStringLiteral("Documents")));
    store.init();
    store.set(QLatin1String(storekeys::storeAccount), Json("u-17"));
    const QString music = dir.filePath(QStringLiteral("Music"));
    touch(music + QStringLiteral("/real.mp3"));
    store.set(QLatin1String(FolderMusicSource::folderKey), Json(music.toStdString()));

    // Begins as a list that fits the store in account and folder; each case below then spoils one
    // thing, either here or in the encoded bytes.
    storedlibrary::Snapshot snapshot{QStringLiteral("u-17"), music, {}};
    // Changed before the songs are made, so they lie inside the snapshot's own folder and the list
    // agrees with itself, just not with the chosen folder.
    if (damage == QLatin1String("another folder"))
        snapshot.folder = dir.filePath(QStringLiteral("Elsewhere"));
    // The ghost songs have no files, so a title of theirs in the library could have come from the
    // kept list alone.
    for (const char *name : {"ghost one", "ghost two"}) {
        const QString path = snapshot.folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".mp3");
        snapshot.songs.append(FolderMusicSource::songFromPath(path, 0));
    }
    if (damage == QLatin1String("another account"))
        snapshot.account = QStringLiteral("u-18");
    if (damage == QLatin1String("a song outside the folder"))
        snapshot.songs[1].uri = QStringLiteral("file:///etc/passwd");
    QByteArray bytes = storedlibrary::encode(snapshot);
    // Encoding accepts a song from outside the folder; it is decoding that refuses the list. The
    // other snapshots are still sound at this point.
    QCOMPARE(bool(storedlibrary::decode(bytes)), damage != QLatin1String("a song outside the folder"));
    if (damage == QLatin1String("cut short"))
        bytes.chop(7);
    // Flipping one bit is sure to change the byte, where writing a fixed value might happen to
    // match.
    if (damage == QLatin1String("one byte changed"))
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
    if (damage == QLatin1String("another format"))
        bytes = R"({"songs":[{"id":1,"uri":"file:///x.mp3"}]})";
    if (damage == QLatin1String("empty"))
        bytes.clear();
    // The added zeros alone reach the limit, so together with the list the file is over it.
    if (damage == QLatin1String("too large"))
        bytes.append(QByteArray(storedlibrary::maxFileBytes, '\0'));
    if (damage == QLatin1String("a count beyond the songs")) {
        // A count no list can hold, with a checksum that matches it: refused before anything is reserved.
        const qsizetype at = 16 + 4 + 4 + 4 + music.toUtf8().size(); // after the account "u-17" and the folder
        qToLittleEndian<quint32>(0xFFFFFFF0u, bytes.data() + at);
        // The checksum lies at byte 12 and covers what follows byte 16, so it has to be worked out
        // after the count is changed. Otherwise the checksum would refuse the bytes and the count
        // would never be tested.
        qToLittleEndian(boxformat::checksum(bytes.constData() + 16, bytes.size() - 16), bytes.data() + 12);
    }
    // Lists of another folder or account decode well, since they are whole in themselves. That
    // they do not fit can be told only against the store, which is the controller's part.
    QCOMPARE(bool(storedlibrary::decode(bytes)), damage == QLatin1String("another folder")
                                                     || damage == QLatin1String("another account"));
    const QString kept = MusicLibraryController::storedLibraryPath(store);
    QFile file(kept);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written directly, since the damaged bytes are no snapshot that the library's own writer
    // could produce.
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    MusicLibraryController::Options options;
    options.readHeaderLengths = false;
    ScanGate gate;
    // Held at the folder, so the state between the refused list and the finished scan can be
    // looked at without a race.
    gate.hold(options, music);
    MusicLibraryController library(store, options);
    library.load(false);
    // The attempt to restore ends while the scan is still held; the checks below then see what a
    // user would see meanwhile.
    QTRY_VERIFY(!library.restoring());
    // The busy state of a first scan, nothing of the kept list shown.
    QCOMPARE(library.status(), MusicLibraryController::Loading);
    // Refreshing would mean that songs are already on show, and here there are none.
    QVERIFY(!library.refreshing());
    QCOMPARE(library.songCount(), 0);
    gate.gate->release();
    QTRY_COMPARE(library.status(), MusicLibraryController::Ready);
    QCOMPARE(titles(library.state().songs), QStringList({"real"}));
    settle();
    // The scan's list has replaced the unfit file, so the next run has its head start again.
    const auto reread = storedlibrary::read(kept);
    QVERIFY(reread);
    QCOMPARE(titles(reread->songs), QStringList({"real"}));
}
