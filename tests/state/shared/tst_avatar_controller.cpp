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
        QTest::addColumn<bool>("exists");
        QTest::newRow("not a picture") << QByteArray("plain text") << true;
        QTest::newRow("zero bytes") << QByteArray() << true;
        QTest::newRow("file gone") << QByteArray() << false;
        // Small on disk, gigabytes decoded: refused before it is decoded.
        QTest::newRow("30000 x 30000 PNG") << testing::hugePng(30000, 30000) << true;
        QTest::newRow("PNG cut after its header") << testing::hugePng(600, 600, 60) << true;
    }
    void unreadablePicture()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, exists);
        Rig rig;
        const QUrl url = exists ? rig.file("photo.jpg", bytes) : QUrl::fromLocalFile(rig.dir.filePath("gone.jpg"));
        rig.controller.choosePicture(url);
        QTRY_VERIFY(!rig.controller.busy());
        QCOMPARE(rig.lastMessage(), QString::fromUtf8("این فایل تصویر قابل خواندن نیست"));
        QVERIFY(rig.sent.isEmpty());
        // Not stuck: the next pick is taken.
        rig.controller.removePicture();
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
        QTRY_COMPARE(rig.sent.size(), 1);
        QVERIFY(rig.sent[0]);
        QCOMPARE(QImage::fromData(*rig.sent[0], "JPEG").size(), QSize(512, 512));
        QVERIFY(rig.controller.busy());
        rig.upload->finish();
        QTRY_VERIFY(!rig.controller.busy());
        QCOMPARE(rig.lastMessage(), QString::fromUtf8("تصویر پروفایل ذخیره شد ✨"));

        rig.controller.removePicture();
        QCOMPARE(rig.sent.size(), 2);
        QVERIFY(!rig.sent[1]);
        rig.upload->setException(std::make_exception_ptr(ApiException(QString::fromUtf8("خطای سرور"), 500)));
        rig.upload->finish();
        QTRY_VERIFY(!rig.controller.busy());
        QCOMPARE(rig.lastMessage(), QString::fromUtf8("خطای سرور"));

        rig.controller.removePicture();
        rig.upload->finish();
        QTRY_VERIFY(!rig.controller.busy());
        QCOMPARE(rig.lastMessage(), QString::fromUtf8("تصویر پروفایل حذف شد"));
    }
};

QTEST_GUILESS_MAIN(TestAvatarController)
#include "tst_avatar_controller.moc"
