// The user's own files: names and extensions, the sound limit, the picture check, and which files a deletion may
// touch.
#include "services/device_media.h"

#include "future_wait.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace vorela;

namespace {

// Creates the missing parent folders first, since opening a QFile does not. A failure aborts
// through qFatal, because QVERIFY returns without a value and cannot be used in a function that
// returns a string. Empty bytes are valid and leave a file of length zero.
QString write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Makes a file of an exact length without supplying its contents: an empty file is created, then
// resized. ReadWrite keeps the existing file, and the extended part reads as zeros, so even the 2
// GB case needs no buffer of that size.
QString sized(const QString &path, qint64 size)
{
    write(path, QByteArray());
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.resize(size))
        qFatal("cannot size %s", qPrintable(path));
    return path;
}

// Saves a small image that really decodes. The format is passed explicitly because QImage would
// otherwise take it from the suffix, and one caller uses a path without any.
QString picture(const QString &path, const char *format = "PNG")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::green);
    if (!image.save(path, format))
        qFatal("cannot save %s", qPrintable(path));
    return path;
}

// A folder that does not exist gives an empty list too, so the checks for "nothing was copied"
// hold whether or not the target folder was made before the refusal.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files);
}

} // namespace

class TestDeviceMedia : public QObject
{
    Q_OBJECT
private slots:
    // The title is the name up to its last dot. A dot in first place does not count, since cutting
    // there would leave the title of ".mp3" empty.
    void titles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("last extension only") << "song.final.mp3" << "song.final";
        QTest::newRow("no dot") << "song" << "song";
        QTest::newRow("only a leading dot") << ".mp3" << ".mp3";
        QTest::newRow("Persian name") << "اذان صبح.m4a" << "اذان صبح";
    }
    void titles()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(DeviceMedia::titleOf(name), title);
    }

    // The extension keeps its dot and its letter case. Without one, a picture falls back to ".jpg"
    // while a sound gets none, and a leading dot again counts as part of the name.
    void extensions()
    {
        QCOMPARE(DeviceMedia::pictureExtension("sea.PNG"), ".PNG");
        QCOMPARE(DeviceMedia::pictureExtension("sea"), ".jpg");
        QCOMPARE(DeviceMedia::pictureExtension(".hidden"), ".jpg");
        QCOMPARE(DeviceMedia::soundExtension("bell.wav"), ".wav");
        QCOMPARE(DeviceMedia::soundExtension("bell"), "");
    }

    // A dot in a folder name is not the file's extension, and the copy lands in the sounds folder whatever the
    // picked file's folder.
    void copiesLandInTheirFolderNamedByTheClock()
    {
        QTemporaryDir dir;
        const QString docs = dir.filePath("Documents");
        // The injected clock fixes the millisecond used in the copy's name, which makes the whole
        // path predictable.
        DeviceMedia media(docs, [] { return qint64(1700000000000); });
        // The only dot is in the folder: a search for the last dot over the full path would take
        // ".music/bell" as the extension.
        const QString source = write(dir.filePath("my.music/bell"), "RIFF");
        const DeviceFile copy = media.copySound(source, DeviceMedia::Folder::Sounds, DeviceMedia::kSoundLimit);
        QCOMPARE(copy.path, docs + "/sounds/device_1700000000000");
        QCOMPARE(copy.title, "bell");
        QVERIFY(QFile::exists(copy.path));
        // A second copy in the same millisecond takes the next name instead of failing.
        const DeviceFile second = media.copySound(source, DeviceMedia::Folder::Sounds, std::nullopt);
        QCOMPARE(second.path, docs + "/sounds/device_1700000000001");

        // The contents are PNG but the name has no extension, so the ".jpg" expected below shows
        // that the copy's extension comes from the name and not from the image data.
        const QString wallpaper = picture(dir.filePath("pics.2024/sea"), "PNG");
        const DeviceFile pictureCopy = media.copyWallpaper(wallpaper);
        QCOMPARE(QFileInfo(pictureCopy.path).absolutePath(), docs + "/backgrounds");
        QVERIFY(pictureCopy.path.endsWith(".jpg")); // no extension: the picture default
        QCOMPARE(pictureCopy.title, "sea");
    }

    void soundSizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("limited");
        QTest::addColumn<QString>("refusal"); // empty: copied
        const QString tooLarge = QString::fromUtf8("حجم فایل صوتی باید کمتر از ۳۰ مگابایت باشد");
        // The limit is inclusive: 30 * 1024 * 1024 = 31457280 bytes is still copied, and 31457281
        // is refused.
        QTest::newRow("one byte over") << qint64(31457281) << true << tooLarge;
        QTest::newRow("exactly the limit") << qint64(31457280) << true << QString();
        QTest::newRow("music has no limit") << qint64(31457281) << false << QString();
        // An empty sound is well under the limit, so it needs a check of its own with its own
        // message.
        QTest::newRow("empty file") << qint64(0) << true << QString::fromUtf8("این فایل صوتی خالی است");
    }
    void soundSizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, limited);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        DeviceMedia media(dir.filePath("Documents"));
        const QString source = sized(dir.filePath("in/alarm.mp3"), size);
        // The one flag picks both the folder and the limit: Sounds with kSoundLimit, or Music with
        // std::nullopt, which means no upper bound.
        const DeviceMedia::Folder folder = limited ? DeviceMedia::Folder::Sounds : DeviceMedia::Folder::Music;
        QFuture<std::optional<DeviceFile>> pick = media.pickSound(
            QUrl::fromLocalFile(source), folder, limited ? std::optional<qint64>(DeviceMedia::kSoundLimit) : std::nullopt);
        const QString target = dir.filePath("Documents/") + DeviceMedia::folderName(folder);
        if (refusal.isEmpty()) {
            const std::optional<DeviceFile> copy = test::resultOf(pick);
            QVERIFY(copy);
            QCOMPARE(QFileInfo(copy->path).size(), size);
            QVERIFY(copy->path.endsWith(".mp3"));
        } else {
            const std::optional<DeviceMediaException> error = test::failureOf<DeviceMediaException>(pick);
            QVERIFY(error);
            QCOMPARE(error->message(), refusal);
            // A refusal must leave no file behind, not even a partial copy.
            QCOMPARE(filesIn(target), QStringList());
        }
    }

    void picturesThatDoNotReadAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("zero bytes") << QByteArray();
        QTest::newRow("text") << QByteArray("not a picture at all");
        // The length is given because the bytes include zeros, at which a plain C string would
        // end. The ten bytes are the 8-byte PNG signature and the start of a header that never
        // completes, so recognising the signature alone is not enough to accept a picture.
        QTest::newRow("truncated PNG header") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10);
    }
    void picturesThatDoNotReadAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        DeviceMedia media(dir.filePath("Documents"));
        // Each row is stored as photo.jpg, so a plausible extension must not get unreadable
        // contents through.
        const QString source = write(dir.filePath("in/photo.jpg"), bytes);
        const auto error = test::failureOf<DeviceMediaException>(media.pickWallpaper(QUrl::fromLocalFile(source)));
        QVERIFY(error);
        QCOMPARE(error->message(), QString::fromUtf8("این فایل تصویر قابل خواندن نیست"));
        QCOMPARE(filesIn(dir.filePath("Documents/backgrounds")), QStringList());
    }

    // Looked at before it is opened: a fifo (which would wait for a writer) and a file past the size limit (which
    // would be read whole) are answered at once, with what is wrong with them.
    void picturesThatAreNoFileOrTooLargeAreRefusedAtOnce_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<QString>("message");
        QTest::newRow("a fifo") << true << QString::fromUtf8("این فایل تصویر قابل خواندن نیست");
        QTest::newRow("2 GB") << false << QString::fromUtf8("این تصویر خیلی بزرگ است؛ تصویری کوچک‌تر انتخاب کن");
    }
    void picturesThatAreNoFileOrTooLargeAreRefusedAtOnce()
    {
        QFETCH(bool, fifo);
        QFETCH(QString, message);
        QTemporaryDir dir;
        DeviceMedia media(dir.filePath("Documents"));
        const QString source = dir.filePath("photo.jpg");
        if (fifo)
            QVERIFY(::mkfifo(QFile::encodeName(source).constData(), 0600) == 0);
        else
            sized(source, 2LL * 1024 * 1024 * 1024);
        // Started before the pick, so the measured time covers both the call itself and the wait
        // for its answer.
        QElapsedTimer answered;
        answered.start();
        const auto error = test::failureOf<DeviceMediaException>(media.pickWallpaper(QUrl::fromLocalFile(source)), 5000);
        QVERIFY(error);
        QVERIFY2(answered.elapsed() < 2000, qPrintable(QString::number(answered.elapsed())));
        QCOMPARE(error->message(), message);
        QCOMPARE(filesIn(dir.filePath("Documents/backgrounds")), QStringList());
    }

    // A remote or empty URL ends as a normal result holding no file, not as an exception. Callers
    // can therefore treat it like a pick that was never made.
    void notALocalFileIsNoPick()
    {
        DeviceMedia media(QDir::tempPath());
        QCOMPARE(test::resultOf(media.pickWallpaper(QUrl("https://example.org/a.jpg"))), std::nullopt);
        QCOMPARE(test::resultOf(media.pickSound(QUrl(), DeviceMedia::Folder::Sounds)), std::nullopt);
    }

    void missingSourceFailsWithoutACopy()
    {
        QTemporaryDir dir;
        DeviceMedia media(dir.filePath("Documents"));
        // The source is named but never created, so the failure comes from trying to use the file.
        const auto pick = media.pickSound(QUrl::fromLocalFile(dir.filePath("gone.mp3")), DeviceMedia::Folder::Azan);
        QVERIFY(test::failureOf<Error>(pick));
        QVERIFY(!test::failureOf<DeviceMediaException>(pick)); // not a message for the user: "this file did not open"
    }

    // Only device_* files directly inside the four folders are ever deleted.
    void deletionTouchesOnlyOwnCopies()
    {
        QTemporaryDir dir;
        const QString docs = dir.filePath("Documents");
        DeviceMedia media(docs);
        // The two own copies meet both conditions, the device_ prefix and a place directly in a
        // media folder. Each of the next files breaks one: s1.mp3 lacks the prefix, device_3 lies
        // in the root, device_4 is one level too deep, and device_5 is under a different root.
        const QString own = write(docs + "/sounds/device_1.mp3", "x");
        const QString ownMusic = write(docs + "/music/device_2.ogg", "x");
        const QString downloaded = write(docs + "/sounds/s1.mp3", "x");
        const QString elsewhere = write(docs + "/device_3.mp3", "x");
        const QString nested = write(docs + "/sounds/azan/device_4.mp3", "x");
        const QString box = write(docs + "/device_meta.vbox", "x");
        const QString outside = write(dir.filePath("other/sounds/device_5.mp3"), "x");
        // As text this path starts with the sounds folder and ends in a device_ name, yet it
        // resolves to device_meta.vbox in the root. The path has to be resolved before its folder
        // is compared.
        const QString climbing = docs + "/sounds/../device_meta.vbox";

        // The empty path and the resource path name no file on disk; the calls only have to return
        // without trouble.
        for (const QString &path : {downloaded, elsewhere, nested, outside, climbing, QString(), QString(":/assets/sounds/default_alarm.wav")})
            media.deleteCopy(path);
        // Here box stands in for climbing, since both name the same file.
        for (const QString &path : {downloaded, elsewhere, nested, box, outside})
            QVERIFY2(QFile::exists(path), qPrintable(path));

        media.deleteCopy(own);
        media.deleteCopy(QDir::toNativeSeparators(ownMusic));
        QVERIFY(!QFile::exists(own));
        QVERIFY(!QFile::exists(ownMusic));
        media.deleteCopy(own); // already gone: nothing to report
    }
};

// No GUI application is needed: QImage reads and writes pictures without one.
QTEST_GUILESS_MAIN(TestDeviceMedia)
#include "tst_device_media.moc"
