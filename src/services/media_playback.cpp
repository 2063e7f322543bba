/*
 * Finds the separately built sound module, loads it when first needed and passes the program's
 * calls on to the functions it exports. The outcome of the search, good or bad, is kept until the
 * process ends. With no usable module, header and cover reads give empty results, and a new player
 * is a silent one that fails its sources through the usual callbacks, so callers need no separate
 * path for that case.
 */
#include "services/media_playback.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

namespace vorela {

namespace {

Q_LOGGING_CATEGORY(lcMedia, "vorela.media")

using Factory = MediaPlayback *(*)();
using HeaderLength = qint64 (*)(const QString &path);
using Header = bool (*)(const QString &path, MediaHeader *out);
using Cover = bool (*)(const QString &path, qint64 maxBytes, QByteArray *out);
using Version = int (*)();

// Where the module may be, first match wins: beside the program, the installed library folder, and the build
// folder (so that test programs in its subfolders find it too).
QStringList moduleCandidates()
{
    const QString name = QStringLiteral("vorela_media.so");
    QStringList paths;
    // The application object must exist before the module is first needed: without it the list
    // stays empty, and module() keeps that failure.
    const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!appDir.isEmpty()) {
        paths << QDir(appDir).filePath(QStringLiteral("lib/") + name);
#ifdef VORELA_MEDIA_INSTALL_RELDIR
        paths << QDir(appDir).filePath(QStringLiteral(VORELA_MEDIA_INSTALL_RELDIR "/") + name);
#endif
    }
#ifdef VORELA_MEDIA_BUILD_DIR
    // Only a program inside the build folder looks there: an installed program must never load code from a
    // folder that its builder (maybe another user) can still write to.
    const QString buildLib = QStringLiteral(VORELA_MEDIA_BUILD_DIR);
    const QString buildRoot = QDir::cleanPath(buildLib + QStringLiteral("/.."));
    const QString from = QDir::cleanPath(appDir);
    // The added slash keeps sibling folders out: with a build root of /w/build, /w/build/tests
    // matches but /w/build2 does not.
    if (!appDir.isEmpty() && (from == buildRoot || from.startsWith(buildRoot + QLatin1Char('/'))))
        paths << buildLib + QLatin1Char('/') + name;
#endif
    // The install folder may be lib/ too; a module that fails there would otherwise be tried and
    // reported twice.
    paths.removeDuplicates();
    return paths;
}

// Either all four functions are set and problem is empty, or none is set and problem tells why.
struct Module
{
    Factory factory = nullptr;
    HeaderLength headerLength = nullptr;
    Header header = nullptr;
    Cover cover = nullptr;
    QString problem;
};

const Module &module()
{
    // A local static is initialised once even when several threads arrive together; the others
    // wait for the search to end. A failure is not tried again.
    static const Module loaded = [] {
        Module m;
        QStringList tried;
        for (const QString &path : moduleCandidates()) {
            if (!QFile::exists(path))
                continue;
            // Never unloaded: players made from it may live until the process ends.
            QLibrary library(path);
            if (!library.load()) {
                tried << library.errorString();
                continue;
            }
            const auto version = reinterpret_cast<Version>(library.resolve(kMediaModuleVersion));
            const auto factory = reinterpret_cast<Factory>(library.resolve(kMediaModuleFactory));
            const auto headerLength = reinterpret_cast<HeaderLength>(library.resolve(kMediaModuleHeaderLength));
            const auto header = reinterpret_cast<Header>(library.resolve(kMediaModuleHeader));
            const auto cover = reinterpret_cast<Cover>(library.resolve(kMediaModuleCover));
            // version() is called last, once every symbol is known to be there. The versions must
            // be equal because players are used through virtual functions and MediaHeader is
            // filled by the module, so both sides need the same layouts.
            if (!version || !factory || !headerLength || !header || !cover || version() != kMediaPlaybackVersion) {
                tried << QStringLiteral("%1 was built for another version of the program").arg(path);
                continue;
            }
            m.factory = factory;
            m.headerLength = headerLength;
            m.header = header;
            m.cover = cover;
            return m;
        }
        m.problem = tried.isEmpty() ? QStringLiteral("the media module (vorela_media.so) is not installed")
                                    : tried.join(QStringLiteral("; "));
        qCWarning(lcMedia).noquote() << "No sound can be played:" << m.problem;
        return m;
    }();
    return loaded;
}

// Stands in for a player when the module is missing: each source fails once, from the event loop.
class SilentPlayback final : public MediaPlayback
{
public:
    explicit SilentPlayback(QString problem) : m_problem(std::move(problem)), m_guard(new QObject) {}
    ~SilentPlayback() override { delete m_guard; }

    void setSource(const QUrl &source) override
    {
        m_source = source;
        m_status = source.isEmpty() ? Status::NoMedia : Status::Loading;
        if (source.isEmpty())
            return;
        // Callbacks set just after setSource() still hear the failure. If A and then B are set
        // before the event loop runs, A's call finds another source and returns; if A is set
        // twice, the first call leaves Loading and the second does nothing.
        QTimer::singleShot(0, m_guard, [this, source] {
            if (m_status != Status::Loading || m_source != source)
                return;
            // Set before the callbacks run, so that error() and errorString() already give the
            // failure when asked from inside them.
            m_status = Status::Invalid;
            if (onStatusChanged)
                onStatusChanged(m_status);
            if (onError)
                onError(error(), m_problem);
        });
    }
    QUrl source() const override { return m_source; }
    void play() override {}
    void pause() override {}
    void stop() override {}
    qint64 position() const override { return 0; }
    void setPosition(qint64) override {}
    qint64 duration() const override { return 0; }
    void setLoops(int loops) override { m_loops = loops; }
    int loops() const override { return m_loops; }
    void setPlaybackRate(double) override {}
    float volume() const override { return m_volume; }
    void setVolume(float volume) override { m_volume = volume; }
    void setMuted(bool) override {}
    State state() const override { return State::Stopped; }
    Status status() const override { return m_status; }
    int error() const override { return m_status == Status::Invalid ? 1 : noError; } // Qt's ResourceError
    QString errorString() const override { return m_status == Status::Invalid ? m_problem : QString(); }
    // The object deletes itself later, so a unique_ptr that holds it must release() it first, or
    // it would be deleted twice.
    void dispose() override
    {
        onStateChanged = nullptr;
        onStatusChanged = nullptr;
        onError = nullptr;
        onDurationChanged = nullptr;
        // No longer Loading, so a failure still pending from setSource() returns without effect.
        m_status = Status::NoMedia;
        // The player is no QObject and has no deleteLater() of its own; the helper's deletion from
        // the event loop brings the player's with it.
        auto *later = new QObject;
        QObject::connect(later, &QObject::destroyed, [this] { delete this; });
        later->deleteLater();
    }

private:
    QString m_problem;
    QObject *m_guard; // the pending calls go with it
    QUrl m_source;
    Status m_status = Status::NoMedia;
    int m_loops = 1;
    float m_volume = 1.0f;
};

} // namespace

QString mediaModuleProblem()
{
    return module().problem;
}

qint64 mediaHeaderLengthMs(const QString &path)
{
    const Module &m = module();
    return m.headerLength ? std::max<qint64>(0, m.headerLength(path)) : 0;
}

MediaHeader mediaHeader(const QString &path)
{
    const Module &m = module();
    MediaHeader header;
    // On failure a fresh, empty header is returned, so nothing the module had already filled in
    // gets out.
    if (!m.header || !m.header(path, &header))
        return {};
    header.lengthMs = std::max<qint64>(0, header.lengthMs);
    return header;
}

QByteArray mediaCover(const QString &path, qint64 maxBytes)
{
    const Module &m = module();
    QByteArray bytes;
    // A picture over the limit is dropped whole, never cut.
    if (!m.cover || !m.cover(path, maxBytes, &bytes) || bytes.size() > maxBytes)
        return {};
    return bytes;
}

std::unique_ptr<MediaPlayback> makeMediaPlayback()
{
    const Module &m = module();
    if (m.factory) {
        if (MediaPlayback *made = m.factory())
            return std::unique_ptr<MediaPlayback>(made);
    }
    // The problem is empty when the module loaded but its factory returned null, hence the other
    // text.
    return makeSilentPlayback(m.problem.isEmpty() ? QStringLiteral("the media module made no player") : m.problem);
}

std::unique_ptr<MediaPlayback> makeSilentPlayback(const QString &problem)
{
    return std::make_unique<SilentPlayback>(problem);
}

} // namespace vorela
