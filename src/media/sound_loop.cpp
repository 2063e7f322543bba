// The sound thread's life, and what every loop shares: the format it is decoded to and the one warning about
// silence.

#include "media/sound_loop.h"

#include <QCoreApplication>
#include <QDebug>

#include <utility>

namespace vorela {

namespace {

void closeSoundThread()
{
    SoundThread &sound = soundThread();
    if (std::exchange(sound.closed, true))
        return;
    QObject *home = sound.home;
    // The sink sides under home must be destroyed on the thread they live on; blocking until that
    // is done keeps quit() from ending the event loop first.
    QMetaObject::invokeMethod(home, [home] { delete home; }, Qt::BlockingQueuedConnection);
    sound.thread->quit();
    // A QThread must not be deleted while it still runs.
    sound.thread->wait();
    delete sound.thread;
}

} // namespace

QAudioFormat loopFormat()
{
    QAudioFormat format;
    // Two 16-bit channels make 4 bytes a frame, 176,400 a second, so kMaxLoopBytes holds about 380
    // seconds.
    format.setSampleRate(44100);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

void reportSilenceOnce(const QString &why)
{
    static bool told = false;
    if (std::exchange(told, true))
        return;
    qWarning().noquote() << QStringLiteral("Sound: nothing can be heard (%1); alarms still ring without sound").arg(why);
}

SoundThread &soundThread()
{
    static SoundThread sound = [] {
        SoundThread made;
        made.thread = new QThread;
        made.thread->setObjectName(QStringLiteral("vorela-sound"));
        made.home = new QObject;
        made.home->moveToThread(made.thread);
        made.thread->start(QThread::HighPriority);
        // Qt runs this while the application object is destroyed; nothing resets closed, so the
        // thread is not started again.
        qAddPostRoutine(closeSoundThread);
        return made;
    }();
    return sound;
}

} // namespace vorela
