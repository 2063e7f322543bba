// What an account leaves on this machine besides its store, through the registry's session as the app wires it:
// own copies made by the real device media, the profile picture fetched into the real picture cache, and
// unsent archives of this account, of another and of none. Deleting the account removes the account's files and
// nothing else; signing out keeps them all.
#include "app/image_cache.h"
#include "data/api/token_storage.h"
#include "services/account_files.h"
#include "services/device_media.h"
#include "state/shared/session_controller.h"

#include "future_wait.h"
#include "services_rig.h"
#include "test_http_server.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QtTest>

using namespace vorela;

namespace {

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray png()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestAccountFiles : public QObject
{
    Q_OBJECT
private slots:
    void deletionLeavesNothingOfTheAccount_data()
    {
        QTest::addColumn<bool>("deleted"); // false: signed out
        QTest::newRow("account deleted") << true;
        QTest::newRow("signed out") << false;
    }
    void deletionLeavesNothingOfTheAccount()
    {
        QFETCH(bool, deleted);
        test::ServicesRig rig;
        Services &services = *rig.services;
        const QString documents = rig.store->folder();
        rig.store->set(QStringLiteral("profile"),
                       Json::parse(R"({"id":"u1","phone":"09120000000","name":"سارا","age":30})"));
        QVERIFY(test::waitFor(services.tokens().save(QStringLiteral("access"), QStringLiteral("refresh"))));
        SessionController &session = services.session();
        QTRY_VERIFY(session.isLoggedIn());

        // Own copies in the four folders, as the pickers make them, and a file there that is no copy.
        const QString source = rig.dir.filePath(QStringLiteral("picked/song.mp3"));
        writeFile(source, QByteArray(4096, 'a'));
        const QString picture = rig.dir.filePath(QStringLiteral("picked/view.png"));
        writeFile(picture, png());
        DeviceMedia &media = services.deviceMedia();
        QStringList copies{media.copyWallpaper(picture).path};
        for (DeviceMedia::Folder folder : {DeviceMedia::Folder::Sounds, DeviceMedia::Folder::Azan, DeviceMedia::Folder::Music})
            copies << media.copySound(source, folder, std::nullopt).path;
        const QString notACopy = documents + QStringLiteral("/sounds/downloaded.mp3");
        writeFile(notACopy, "x");

        // The profile picture fetched through the interface's cache.
        test::TestHttpServer server;
        server.setHandler([](const test::TestHttpServer::Request &, const test::TestHttpServer::ExchangePtr &exchange) {
            exchange->reply(200, png(), {{"Cache-Control", "max-age=86400"}}, "image/png");
        });
        const QUrl avatar(server.url(QStringLiteral("/avatars/u1.png")));
        {
            CachedNetworkFactory factory(services.imageCacheFolder());
            std::unique_ptr<QNetworkAccessManager> network(factory.create(nullptr));
            QNetworkReply *reply = network->get(QNetworkRequest(avatar));
            QSignalSpy finished(reply, &QNetworkReply::finished);
            QVERIFY(finished.wait());
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            reply->deleteLater();
            QVERIFY(network->cache()->metaData(avatar).isValid());
        }
        QVERIFY(!filesUnder(services.imageCacheFolder()).isEmpty());

        // Unsent archives of this account, of another and of none.
        const QString mine = documents + QStringLiteral("/vorela-unsent-20261215-090000-000.json");
        const QString theirs = documents + QStringLiteral("/vorela-unsent-20261215-090000-001.json");
        const QString nobodys = documents + QStringLiteral("/vorela-unsent-20261215-090000-002.json");
        writeFile(mine, R"({"account":"u1","writtenAt":"2026-12-15T05:30:00.000Z","reason":"sign-out","tasks":[]})");
        writeFile(theirs, R"({"account":"u2","writtenAt":"2026-12-15T05:30:00.000Z","reason":"sign-out","tasks":[]})");
        writeFile(nobodys, R"({"writtenAt":"2026-12-15T05:30:00.000Z","reason":"sign-out","tasks":[]})");

        QVERIFY(test::waitFor(deleted ? session.onAccountDeleted() : session.logout(), 20000));
        QVERIFY(session.isLoggedOut());

        for (const QString &copy : copies)
            QVERIFY2(QFile::exists(copy) != deleted, qPrintable(copy));
        QVERIFY(QFile::exists(notACopy)); // not one of ours: never deleted
        QCOMPARE(QFile::exists(mine), !deleted);
        QVERIFY(QFile::exists(theirs));
        QVERIFY(QFile::exists(nobodys));
        if (deleted) {
            QVERIFY(!QDir(documents + QStringLiteral("/backgrounds")).exists()); // emptied folders go too
            QVERIFY(QDir(documents + QStringLiteral("/sounds")).exists());
            QCOMPARE(filesUnder(services.imageCacheFolder()), QStringList());
        }
        // The cache as the next start opens it knows the picture only while the account is there.
        QNetworkDiskCache reopened;
        reopened.setCacheDirectory(services.imageCacheFolder());
        QCOMPARE(reopened.metaData(avatar).isValid(), !deleted);
    }
};

QTEST_GUILESS_MAIN(TestAccountFiles)
#include "tst_account_files.moc"
