// The avatar editor's state: a picture that does not read ends busy with a message and sends nothing; an upload
// and a removal each say so; one at a time.
#include "state/shared/avatar_controller.h"

#include "core/messages.h"
#include "data/api/api_errors.h"
#include "future_wait.h"
#include "huge_png.h"
#include "services/avatar_shrinker.h"

#include <QFile>
#include <QImage>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace vorela;

namespace {

struct Rig
{
    QTemporaryDir dir;
    QList<std::optional<QByteArray>> sent;
    std::shared_ptr<QPromise<void>> upload;
    AvatarController controller{backend()};
    QSignalSpy messages{&Messages::instance(), &Messages::messageRequested};

    AvatarController::Backend backend()
    {
        AvatarController::Backend b;
        // Each call opens a new promise and leaves it unfinished, so the controller stays busy
        // until the test finishes rig.upload itself. The pointer holds the latest call's promise.
        b.setAvatar = [this](const std::optional<QByteArray> &jpeg) {
            sent.append(jpeg);
            upload = std::make_shared<QPromise<void>>();
            upload->start();
            return upload->future();
        };
        b.shrinkFile = [](const QString &path) { return shrinkAvatarFile(path); };
        return b;
    }
    QUrl file(const QString &name, const QByteArray &bytes)
    {
        QFile out(dir.filePath(name));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return QUrl::fromLocalFile(out.fileName());
    }
    // The text is the signal's first argument; an empty string means no message has come.
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().at(0).toString(); }
};

} // namespace

class TestAvatarController : public QObject
{
    Q_OBJECT
private slots:
    void unreadablePicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind"); // file, gone, fifo, or sparse (2 GB of nothing)
        QTest::newRow("not a picture") << QByteArray("plain text") << "file";
        QTest::newRow("zero bytes") << QByteArray() << "file";
        QTest::newRow("file gone") << QByteArray() << "gone";
        // Small on disk, gigabytes decoded: refused before it is decoded.
        QTest::newRow("30000 x 30000 PNG") << testing::hugePng(30000, 30000) << "file";
        QTest::newRow("PNG cut after its header") << testing::hugePng(600, 600, 60) << "file";
        // Neither is opened, let alone read: a fifo would wait for a writer, the large file would be read whole.
        QTest::newRow("a fifo named .jpg") << QByteArray() << "fifo";
        QTest::newRow("a 2 GB file named .jpg") << QByteArray() << "sparse";
    }
    void unreadablePicture()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        Rig rig;
        // The default for the "gone" row: a path in a fresh folder where no file was made.
        QUrl url = QUrl::fromLocalFile(rig.dir.filePath("gone.jpg"));
        if (kind == QLatin1String("file")) {
            url = rig.file("photo.jpg", bytes);
        } else if (kind == QLatin1String("fifo")) {
            // No writer ever opens this fifo, so a plain blocking open for reading would hang.
            QVERIFY(::mkfifo(QFile::encodeName(url.toLocalFile()).constData(), 0600) == 0);
        } else if (kind == QLatin1String("sparse")) {
            url = rig.file("photo.jpg", bytes);
            QFile out(url.toLocalFile());
            // Growing the file by resize() writes no data, so the row stays quick. 2LL makes the
            // product 64-bit: 2,147,483,648 is one more than a 32-bit int holds.
            QVERIFY(out.open(QIODevice::ReadWrite) && out.resize(2LL * 1024 * 1024 * 1024));
        }
        QElapsedTimer answered;
        answered.start();
        rig.controller.choosePicture(url);
        // The answer comes through the event loop, which this macro keeps running while it waits.
        QTRY_VERIFY(!rig.controller.busy());
        // The wait above allows several seconds, so a slow read of the whole file could still pass
        // it. This bound catches that.
        if (kind == QLatin1String("fifo") || kind == QLatin1String("sparse"))
            QVERIFY2(answered.elapsed() < 2000, qPrintable(QString::number(answered.elapsed())));
        QCOMPARE(rig.lastMessage(), QString::fromUtf8("این فایل تصویر قابل خواندن نیست"));
        QVERIFY(rig.sent.isEmpty());
        // Not stuck: the next pick is taken.
        rig.controller.removePicture();
        // A removal reaches the backend within the call, so there is nothing to wait for.
        QCOMPARE(rig.sent.size(), 1);
    }

    void uploadAndRemoval()
    {
        Rig rig;
        QImage image(900, 700, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = rig.dir.filePath("photo.png");
        QVERIFY(image.save(path));
        rig.controller.choosePicture(QUrl::fromLocalFile(path));
        rig.controller.choosePicture(QUrl::fromLocalFile(path)); // a second tap while busy
        rig.controller.removePicture();
        // Shrinking comes before sending, hence the wait. The second pick and the removal were
        // made while busy; had either been queued or run, it would show up in the counts below.
        QTRY_COMPARE(rig.sent.size(), 1);
        QVERIFY(rig.sent[0]);
        // The 900 x 700 picture is sent as a JPEG square of 512.
        QCOMPARE(QImage::fromData(*rig.sent[0], "JPEG").size(), QSize(512, 512));
        // Sending is not the end: the controller is busy until the upload's future finishes.
        QVERIFY(rig.controller.busy());
        rig.upload->finish();
        QTRY_VERIFY(!rig.controller.busy());
        QCOMPARE(rig.lastMessage(), QString::fromUtf8("تصویر پروفایل ذخیره شد ✨"));

        rig.controller.removePicture();
        QCOMPARE(rig.sent.size(), 2);
        // An empty optional is how the backend is told to remove the picture.
        QVERIFY(!rig.sent[1]);
        // The exception has to be set before finish(). Its own text is what the user sees.
        rig.upload->setException(std::make_exception_ptr(ApiException(QString::fromUtf8("خطای سرور"), 500)));
        rig.upload->finish();
        QTRY_VERIFY(!rig.controller.busy());
        QCOMPARE(rig.lastMessage(), QString::fromUtf8("خطای سرور"));

        // Works straight after a failure, so the error has not left the controller busy.
        rig.controller.removePicture();
        rig.upload->finish();
        QTRY_VERIFY(!rig.controller.busy());
        QCOMPARE(rig.lastMessage(), QString::fromUtf8("تصویر پروفایل حذف شد"));
    }
};

QTEST_GUILESS_MAIN(TestAvatarController)
#include "tst_avatar_controller.moc"
