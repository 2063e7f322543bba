#include "services/alarm/alarm_request.h"
#include "services/alarm/ring_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QtTest>

using namespace vorela;

class TestRingPlayer : public QObject
{
    Q_OBJECT
private slots:
    void sourceOf_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("asset") << "assets/sounds/birthday.mp3" << QUrl("qrc:/assets/sounds/birthday.mp3");
        QTest::newRow("https address") << "https://cdn.example.org/a/azan.mp3"
                                       << QUrl("https://cdn.example.org/a/azan.mp3");
        QTest::newRow("absolute file") << "/home/me/Music/زنگ ۱.mp3"
                                       << QUrl::fromLocalFile("/home/me/Music/زنگ ۱.mp3");
        QTest::newRow("relative file") << "sounds/ring.wav" << QUrl::fromLocalFile("sounds/ring.wav");
        // Whatever begins with those four letters is taken as an address.
        QTest::newRow("name beginning http") << "httpring.wav" << QUrl("httpring.wav");
    }
    void sourceOf()
    {
        QFETCH(QString, path);
        QFETCH(QUrl, expected);
        QCOMPARE(RingPlayer::sourceOf(path), expected);
    }

    // The built-in sound is a resource the media backend can open (loaded only, not played).
    void defaultSoundLoads()
    {
        QMediaPlayer probe;
        QAudioOutput output;
        probe.setAudioOutput(&output);
        QSignalSpy loaded(&probe, &QMediaPlayer::mediaStatusChanged);
        probe.setSource(RingPlayer::sourceOf(kDefaultAlarmSound));
        QTRY_VERIFY(loaded.contains(QVariantList{QVariant::fromValue(QMediaPlayer::LoadedMedia)}));
        QVERIFY2(probe.duration() > 200 && probe.duration() < 3000, qPrintable(QString::number(probe.duration())));
    }

    void missingFileReportsAndStillReleases()
    {
        const QString path = QStringLiteral("/nonexistent/vorela/ring.wav");
        MediaRingPlayer player;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(
                                               "^RingPlayer: could not play /nonexistent/vorela/ring.wav \\(.+\\)$"));
        player.play(3, path, true);
        QVERIFY(player.playerOf(3));
        QTRY_VERIFY(player.playerOf(3)->error() != QMediaPlayer::NoError);
        QCOMPARE(player.playerCount(), 1); // kept after the failure, so stop still has something to release

        QPointer<QMediaPlayer> released = player.playerOf(3);
        player.stop(3);
        QCOMPARE(player.playerCount(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(released.isNull());
        player.stop(3);  // twice: nothing left to stop
        player.stop(99); // never played
    }

    // Ringing an id that already rings must not leave the first player looping out of reach.
    void playingAnIdAgainReleasesItsPlayer()
    {
        MediaRingPlayer player;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^RingPlayer: could not play "));
        player.play(1, QStringLiteral("/nonexistent/a.wav"), true);
        QPointer<QMediaPlayer> first = player.playerOf(1);
        QCOMPARE(first->loops(), int(QMediaPlayer::Infinite));
        player.play(1, QStringLiteral("/nonexistent/b.wav"), false);
        QCOMPARE(player.playerCount(), 1);
        QVERIFY(player.playerOf(1) != first);
        QCOMPARE(player.playerOf(1)->loops(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QTRY_VERIFY(player.playerOf(1)->error() != QMediaPlayer::NoError);
    }
};

QTEST_GUILESS_MAIN(TestRingPlayer)
#include "tst_ring_player.moc"
