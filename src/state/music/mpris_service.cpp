/*
 * Offers the player on the session bus through MPRIS, so that desktop media controls can show and
 * steer it. Two adaptors on one exported object answer the bus: the root one raises the app, the
 * player one passes commands to PlayerController and reads its state through MprisService. In the
 * other direction, the player's stateChanged is gathered into one queued sendChanges, which sends
 * just the properties that differ from the last snapshot. Nothing is announced until publish has
 * taken the service name, and withdraw gives the name back.
 */
#include "state/music/mpris_service.h"

#include "deployment.h"
#include "state/player/player_controller.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDebug>

namespace vorela {

namespace {

const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
// Both the range told to clients and the range setRate accepts, so the two cannot drift apart.
constexpr double kMinimumRate = 0.75;
constexpr double kMaximumRate = 2.0;

// Metadata and SetPosition must build the path the same way, since a client sends back the track
// id it was given. Song 42 gets a path ending in 42.
QDBusObjectPath trackPath(qint64 id)
{
    return QDBusObjectPath(QStringLiteral("/com/vorelahub/track/%1").arg(id));
}

} // namespace

// Answers the root MPRIS interface. Qt finds adaptors as children of the registered object, so
// being parented to that object is what puts this one on the bus.
class MprisRootAdaptor final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    MprisRootAdaptor(QObject *object, MprisService &service) : QDBusAbstractAdaptor(object), m_service(service) {}

    bool canQuit() const { return false; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Vorela"); }
    QString desktopEntry() const { return QString::fromUtf8(deployment::toastAppId); }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    void Raise() { m_service.raise(); }
    // Quitting would end every alarm: refused without a word, as CanQuit says.
    void Quit() {}

private:
    MprisService &m_service;
};

// Answers the player interface. MPRIS counts time in microseconds and the player in milliseconds,
// so times are multiplied by 1000 on the way out and divided by 1000 on the way in.
class MprisPlayerAdaptor final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    MprisPlayerAdaptor(QObject *object, MprisService &service) : QDBusAbstractAdaptor(object), m_service(service)
    {
        // Clients work out the position themselves while a song plays, so a jump has to be told to
        // them: a seek to 90000 ms goes out as 90000000.
        connect(&service.player(), &PlayerController::seeked, this,
                [this](qint64 ms) { emit Seeked(ms * 1000); });
    }

    QString playbackStatus() const { return m_service.playbackStatus(); }
    QString loopStatus() const { return m_service.loopStatus(); }
    // An unknown status is ignored. The wanted mode is reached by stepping cycleRepeat until
    // repeatText matches, from "one" to "off" for instance; the limit of three steps ends the loop
    // even if the name never comes up.
    void setLoopStatus(const QString &status)
    {
        const QString wanted = status == QLatin1String("Track")      ? QStringLiteral("one")
                               : status == QLatin1String("Playlist") ? QStringLiteral("all")
                               : status == QLatin1String("None")     ? QStringLiteral("off")
                                                                     : QString();
        if (wanted.isEmpty())
            return;
        for (int i = 0; i < 3 && m_service.player().repeatText() != wanted; ++i)
            m_service.player().cycleRepeat();
    }
    double rate() const { return m_service.player().speed(); }
    void setRate(double value)
    {
        // A rate outside the range is dropped, not clamped: 3.0 leaves the speed as it was.
        if (value >= kMinimumRate && value <= kMaximumRate)
            m_service.player().setSpeed(value);
    }
    bool shuffle() const { return m_service.player().shuffled(); }
    void setShuffle(bool on)
    {
        // The player is switched by a toggle, so setting the value it already has must do nothing
        // or it would flip.
        if (on != m_service.player().shuffled())
            m_service.player().toggleShuffle();
    }
    QVariantMap metadata() const { return m_service.metadata(); }
    double volume() const { return 1.0; }
    // Volume stays at 1.0 and writes have no effect.
    void setVolume(double) {}
    qlonglong position() const { return m_service.player().positionMs() * 1000; }
    double minimumRate() const { return kMinimumRate; }
    double maximumRate() const { return kMaximumRate; }
    bool canGoNext() const { return m_service.canGoNext(); }
    bool canGoPrevious() const { return m_service.canGoPrevious(); }
    bool canPlay() const { return m_service.canPlay(); }
    bool canPause() const { return m_service.canPlay(); }
    bool canSeek() const { return m_service.canSeek(); }
    bool canControl() const { return true; }

public slots:
    void Next() { m_service.player().next(); }
    void Previous() { m_service.player().previous(); }
    void Pause() { m_service.player().pause(); }
    void PlayPause() { m_service.player().togglePlay(); }
    void Stop() { m_service.player().stop(); }
    void Play() { m_service.player().play(); }
    // Moves relative to the present position. At 170000 ms of 180000, an offset of 15000000 gives
    // 185000, past the end, so the next song starts; at 3000 ms, an offset of -5000000 gives
    // -2000, which becomes 0.
    void Seek(qlonglong offsetUs)
    {
        // Also guards the comparison below: with an unknown length of 0, any target from 0 up
        // would count as the end and skip the song.
        if (!m_service.canSeek())
            return;
        const qint64 target = m_service.player().positionMs() + offsetUs / 1000;
        const qint64 length = m_service.player().durationMs();
        if (target >= length) {
            m_service.player().next();
            return;
        }
        m_service.player().seek(std::max<qint64>(0, target));
    }
    // Moves to an absolute position, but only in the track the client names. A request that
    // arrives after the song has changed no longer matches and is dropped, so it cannot move the
    // new song.
    void SetPosition(const QDBusObjectPath &track, qlonglong positionUs)
    {
        const QVariantMap current = m_service.player().currentVariant();
        if (current.isEmpty() || track != trackPath(current.value(QStringLiteral("id")).toLongLong()))
            return;
        // Unlike Seek, a position outside the song is ignored instead of clamped or taken as a
        // skip. The exact end is still accepted.
        if (positionUs < 0 || positionUs / 1000 > m_service.player().durationMs())
            return;
        m_service.player().seek(positionUs / 1000);
    }
    // Opening addresses from outside is not offered.
    void OpenUri(const QString &) {}

signals:
    void Seeked(qlonglong positionUs);

private:
    MprisService &m_service;
};

// Keeps a reference to the player, which must outlive the service. The adaptors sit on a separate
// child object, so that object, not the service, is what gets registered on the bus.
MprisService::MprisService(PlayerController &player, QDBusConnection bus, std::function<void()> raise, QObject *parent)
    : QObject(parent), m_player(player), m_bus(std::move(bus)), m_raise(std::move(raise)), m_object(new QObject(this))
{
    // Both adaptors belong to m_object and are deleted with it, so no pointer is kept. They must
    // exist before publish registers the object.
    new MprisRootAdaptor(m_object, *this);
    new MprisPlayerAdaptor(m_object, *this);
    // The changes of one operation go out together, from the event loop: the steps in between (the queue
    // moved on, the next song not yet opening) are not playback changes and are never sent.
    connect(&m_player, &PlayerController::stateChanged, this, [this] {
        // The first change sets the flag and queues one send; further changes before it runs
        // return here. The flag is cleared before sending, so a change that comes during the send
        // queues another.
        if (std::exchange(m_changesDue, true))
            return;
        QMetaObject::invokeMethod(this, [this] {
            m_changesDue = false;
            sendChanges();
        }, Qt::QueuedConnection);
    });
}

// Gives up the name before the object, so that clients do not find the name with nothing behind
// it.
MprisService::~MprisService()
{
    withdraw();
    if (m_exported)
        m_bus.unregisterObject(objectPath);
}

// Can be called again after a failure or a withdraw, and does nothing while published. The object
// is registered before the name, so a client that sees the name appear can query it at once. If
// the name is taken, the object stays registered and m_exported keeps the next try from
// registering it twice.
bool MprisService::publish()
{
    if (m_published)
        return true;
    if (!m_bus.isConnected()) {
        qWarning("Mpris: no session bus; the media keys are not served");
        return false;
    }
    if (!m_exported) {
        m_exported = m_bus.registerObject(objectPath, m_object, QDBusConnection::ExportAdaptors);
        if (!m_exported) {
            qWarning("Mpris: %s is taken on the bus; the media keys are not served", qPrintable(objectPath));
            return false;
        }
    }
    if (!m_bus.registerService(serviceName)) {
        qWarning("Mpris: the name %s is taken; the media keys are not served", qPrintable(serviceName));
        return false;
    }
    m_published = true;
    // With an empty snapshot every property counts as changed, so the first signal after
    // publishing carries the full state.
    m_lastPlayer.clear();
    sendChanges();
    return true;
}

// Releases just the name; the object stays registered until destruction, ready for another
// publish.
void MprisService::withdraw()
{
    if (!m_published)
        return;
    m_bus.unregisterService(serviceName);
    m_published = false;
}

void MprisService::raise()
{
    if (m_raise)
        m_raise();
}

// Playing comes first. An open that an alarm has paused is not counted as playing and falls
// through to Paused or Stopped, and Paused needs a song that has not been stopped.
QString MprisService::playbackStatus() const
{
    // An open on the way to playing (the next song, a play being started) is still playing: the status changes
    // only when playback does. A song opened without playing is paused from the start.
    if (m_player.playing() || (m_player.aboutToPlay() && !m_player.pausedByAlarm()))
        return QStringLiteral("Playing");
    return m_player.hasSong() && !m_player.stopped() ? QStringLiteral("Paused") : QStringLiteral("Stopped");
}

QVariantMap MprisService::metadata() const
{
    const QVariantMap song = m_player.currentVariant();
    // MPRIS reserves this path for having no current track; the other fields are left out.
    if (song.isEmpty())
        return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")))}};
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackPath(song.value(QStringLiteral("id")).toLongLong())));
    map.insert(QStringLiteral("xesam:title"), song.value(QStringLiteral("title")).toString());
    const QString artist = song.value(QStringLiteral("artist")).toString();
    // An empty artist and the "<unknown>" marker are both left out, so clients do not show the
    // marker as a name. The value is a list because MPRIS defines the artist field as one.
    if (!artist.isEmpty() && artist != QLatin1String("<unknown>"))
        map.insert(QStringLiteral("xesam:artist"), QStringList{artist});
    const QString album = song.value(QStringLiteral("album")).toString();
    if (!album.isEmpty() && album != QLatin1String("<unknown>"))
        map.insert(QStringLiteral("xesam:album"), album);
    const qint64 length = song.value(QStringLiteral("durationMs")).toLongLong();
    // A length of 0 means it is not known, so the field is omitted. The cast gives the 64-bit
    // integer MPRIS expects: 180000 ms becomes 180000000.
    if (length > 0)
        map.insert(QStringLiteral("mpris:length"), qlonglong(length * 1000));
    map.insert(QStringLiteral("xesam:url"), song.value(QStringLiteral("uri")).toString());
    return map;
}

// The reverse of the mapping in setLoopStatus; a new repeat mode has to be added to both. Anything
// but "one" and "all" reads as None.
QString MprisService::loopStatus() const
{
    const QString repeat = m_player.repeatText();
    return repeat == QLatin1String("one")   ? QStringLiteral("Track")
           : repeat == QLatin1String("all") ? QStringLiteral("Playlist")
                                            : QStringLiteral("None");
}

// Needs a known length as well as a song, because Seek and SetPosition measure against it.
bool MprisService::canSeek() const { return m_player.hasSong() && m_player.durationMs() > 0; }
bool MprisService::canGoNext() const { return m_player.hasSong(); }
bool MprisService::canGoPrevious() const { return m_player.hasSong(); }
bool MprisService::canPlay() const { return m_player.hasSong(); }

// Does nothing while unpublished and leaves the snapshot alone. Position is missing on purpose:
// MPRIS does not announce it as a property change, and clients read it or follow Seeked. A
// property added to the player adaptor that can change must be added here too, or clients will
// keep its old value.
void MprisService::sendChanges()
{
    if (!m_published)
        return;
    QVariantMap now;
    now.insert(QStringLiteral("PlaybackStatus"), playbackStatus());
    now.insert(QStringLiteral("LoopStatus"), loopStatus());
    now.insert(QStringLiteral("Rate"), m_player.speed());
    now.insert(QStringLiteral("Shuffle"), m_player.shuffled());
    now.insert(QStringLiteral("Metadata"), metadata());
    now.insert(QStringLiteral("CanGoNext"), canGoNext());
    now.insert(QStringLiteral("CanGoPrevious"), canGoPrevious());
    now.insert(QStringLiteral("CanPlay"), canPlay());
    now.insert(QStringLiteral("CanPause"), canPlay());
    now.insert(QStringLiteral("CanSeek"), canSeek());
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // A key absent from the snapshot yields an invalid QVariant, which differs from the values
        // set above, so it counts as changed.
        if (m_lastPlayer.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    m_lastPlayer = now;
    if (!changed.isEmpty())
        sendChanged(kPlayerInterface, changed);
}

void MprisService::sendChanged(const QString &interface, const QVariantMap &changed)
{
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The empty list is the signal's third part, the names of properties changed without a value;
    // here each one is sent with its value.
    signal << interface << changed << QStringList();
    m_bus.send(signal);
}

} // namespace vorela

#include "mpris_service.moc"

#include "moc_mpris_service.cpp"
