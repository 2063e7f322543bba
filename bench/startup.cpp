// Start-up figures: `vorela` from launch to its first frame and to idle, against a minimal Qt Quick window made
// the same way (QApplication, Material style, the same fonts, one ApplicationWindow), the floor: a program of its
// own (startup_floor), so that it carries none of the core's code or libraries. Two starts of
// the app: over an empty store (to the sign-in page) and signed in (a complete cached profile, the welcome done
// and a refresh token in the home's encrypted token file) into the main shell. Every process runs offscreen on a
// private session bus started here (so no real keyring, portal or notification server is asked) with the
// service at a loopback port nothing listens on, alternately, several times; the medians are printed with the
// ratio, each process's resident memory at idle, and where the app's start-up time goes.
//
// "Idle" is the first moment the event loop has nothing left to do after a frame that shows the settled screen
// (the sign-in page or the shell, not the loading spinner).
//
//   build/bench/startup [rounds]      (default 7; the floor is build/bench/startup_floor, a program of its own)
//   build/bench/startup --xvfb [rounds] [--cold-caches]   (the same on an X server of its own, Xvfb on a free
//       display, stopped at the end: every process runs on the xcb platform there, with the GL driver's shader
//       caches as an earlier start left them, or new each round with --cold-caches)
//   build/bench/startup --prepare-signed-in DIR      (only prepares a signed-in home in DIR, to start by hand)

#include "data/api/encrypted_file_secret_store.h"
#include "data/local/local_store.h"
#include "data/models/user_profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

namespace {

double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The marks of one run, in milliseconds after the launch.
struct Sample
{
    std::map<QByteArray, double> marks;
    double rssMb = -1;
    double anonMb = -1; // of it: anonymous (heaps, stacks, the graphics driver's buffers) ...
    double fileMb = -1; // ... and file pages (the program's and its libraries' code and data, fonts)
    QByteArray ending; // how a run that never reached idle ended, and the last of what it printed

    double at(const char *name) const
    {
        const auto it = marks.find(name);
        return it == marks.end() ? -1 : it->second;
    }
    double firstFrameMs() const { return at("first-frame"); }
    double idleMs() const { return at("idle"); }
};

// VmRSS, RssAnon and RssFile of the process in MB (-1 where unknown), read at one moment.
void readResident(qint64 pid, Sample &s)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return;
    const auto value = [](const QByteArray &line, qsizetype from) {
        return line.mid(from).trimmed().split(' ').value(0).toDouble() / 1024.0;
    };
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            s.rssMb = value(line, 6);
        else if (line.startsWith("RssAnon:"))
            s.anonMb = value(line, 8);
        else if (line.startsWith("RssFile:"))
            s.fileMb = value(line, 8);
    }
}

// Reads "vorela-mark <name> <monotonic ms>" lines out of `pending`, leaving a partial last line there.
void takeMarks(QByteArray &pending, double launchedAt, Sample &s)
{
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        const QByteArray line = pending.left(end).trimmed();
        pending.remove(0, end + 1);
        if (!line.startsWith("vorela-mark "))
            continue;
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() >= 3 && !s.marks.count(parts[1]))
            s.marks[parts[1]] = parts[2].toDouble() - launchedAt;
    }
}

Sample measure(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setReadChannel(QProcess::StandardError);
    Sample s;
    QElapsedTimer t;
    t.start();
    const double launchedAt = monotonicMs();
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return s;
    QByteArray pending, tail;
    while (s.idleMs() < 0 && t.elapsed() < 20000) {
        if (!p.waitForReadyRead(20000 - int(t.elapsed())))
            break;
        const QByteArray got = p.readAllStandardError();
        tail = (tail + got).right(600);
        pending += got;
        takeMarks(pending, launchedAt, s);
    }
    if (s.idleMs() >= 0) {
        // Let the allocator settle briefly after the first idle moment.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300) {
            p.waitForReadyRead(300 - int(settle.elapsed()));
            p.readAllStandardError();
        }
        readResident(p.processId(), s);
    } else {
        const bool ended = p.state() == QProcess::NotRunning || p.waitForFinished(0);
        tail = (tail + p.readAllStandardError()).right(600);
        s.ending = !ended ? QByteArray("still running after 20 s")
                   : p.exitStatus() == QProcess::CrashExit
                       ? "crashed (signal " + QByteArray::number(p.exitCode()) + ")"
                       : "exited with " + QByteArray::number(p.exitCode());
        s.ending += "; its last output: " + tail.trimmed();
    }
    p.kill();
    p.waitForFinished(5000);
    return s;
}

// The one-minute load average: other programs on the machine take the same cores now and then, and a run on a
// loaded machine gives slower and wider figures, the floor's included.
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().split(' ').value(0).toDouble();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A private session bus for the runs; stopped with the object.
class PrivateBus
{
public:
    bool start()
    {
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                               QStringLiteral("--print-address=1")});
        m_daemon.start();
        if (!m_daemon.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (!m_daemon.canReadLine() && t.elapsed() < 5000)
            m_daemon.waitForReadyRead(int(5000 - t.elapsed()));
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
        return !m_address.isEmpty();
    }
    ~PrivateBus()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(3000)) {
                m_daemon.kill();
                m_daemon.waitForFinished(3000);
            }
        }
    }
    const QString &address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// An X server of its own on a free display for the runs (Xvfb chooses the number); stopped with the object.
class PrivateDisplay
{
public:
    bool start()
    {
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp")});
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start();
        if (!m_server.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (!m_server.canReadLine() && t.elapsed() < 10000 && m_server.state() == QProcess::Running)
            m_server.waitForReadyRead(int(10000 - t.elapsed()));
        const QByteArray number = m_server.readLine().trimmed();
        if (number.isEmpty())
            return false;
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
        return true;
    }
    ~PrivateDisplay()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(3000)) {
                m_server.kill();
                m_server.waitForFinished(3000);
            }
        }
    }
    const QString &display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

// A loopback port that nothing listens on (taken from the system, then let go).
quint16 unusedLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 9; // discard: nothing listens there on a test machine
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// A home of its own with the app's folders inside it.
// `display` empty runs offscreen; else on the xcb platform of that X display.
QProcessEnvironment homeEnvironment(const QString &home, const QString &bus, quint16 port, const QString &display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORELA_STARTUP_MARKS"), QStringLiteral("1"));
    if (display.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home + QStringLiteral("/Documents"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    env.insert(QStringLiteral("VORELA_API_BASE_URL"), QStringLiteral("http://127.0.0.1:%1").arg(port));
    return env;
}

// What a signed-in user's machine holds: a complete profile in the store, the welcome seen, and the tokens in
// the encrypted token file where the app looks when no keyring answers.
bool prepareSignedIn(const QString &home)
{
    try {
        vorela::LocalStore store(home + QStringLiteral("/Documents"));
        store.init();
        vorela::UserProfile profile;
        profile.id = QStringLiteral("u-bench");
        profile.phone = QStringLiteral("09120000000");
        profile.name = QStringLiteral("سارا");
        profile.birthDate = QStringLiteral("1995-06-14");
        profile.education = QStringLiteral("کارشناسی");
        store.set(QString::fromLatin1(vorela::storekeys::profile), profile.toJson());
        store.set(QString::fromLatin1(vorela::storekeys::welcomeDone), true);
        vorela::EncryptedFileSecretStore tokens(home + QStringLiteral("/.local/share/Vorela/Vorela/tokens.bin"));
        tokens.writeNow({{QStringLiteral("access_token"), QStringLiteral("bench-access")},
                         {QStringLiteral("refresh_token"), QStringLiteral("bench-refresh")}});
        return true;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "startup: the signed-in home could not be prepared: %s\n", e.what());
        return false;
    }
}

struct Series
{
    std::vector<Sample> samples;

    double medianOf(double (*pick)(const Sample &)) const
    {
        std::vector<double> v;
        for (const Sample &s : samples) {
            const double x = pick(s);
            if (x >= 0)
                v.push_back(x);
        }
        return median(v);
    }
    double frame() const { return medianOf([](const Sample &s) { return s.firstFrameMs(); }); }
    double idle() const { return medianOf([](const Sample &s) { return s.idleMs(); }); }
    double rss() const { return medianOf([](const Sample &s) { return s.rssMb; }); }
    double anon() const { return medianOf([](const Sample &s) { return s.anonMb; }); }
    double file() const { return medianOf([](const Sample &s) { return s.fileMb; }); }
};

const char *verdict(bool met)
{
    return met ? "met" : "missed";
}

// Each round's own ratio to the floor's idle and memory above it (the app and the floor ran back to back), as
// min / median / max over the rounds.
void printRoundRanges(const Series &app, const Series &floor)
{
    std::vector<double> ratios, above;
    for (size_t i = 0; i < app.samples.size() && i < floor.samples.size(); ++i) {
        ratios.push_back(app.samples[i].idleMs() / floor.samples[i].idleMs());
        above.push_back(app.samples[i].rssMb - floor.samples[i].rssMb);
    }
    if (ratios.empty())
        return;
    const auto [rmin, rmax] = std::minmax_element(ratios.begin(), ratios.end());
    const auto [mmin, mmax] = std::minmax_element(above.begin(), above.end());
    std::printf("  by round (min / median / max): ratio %.2f / %.2f / %.2fx, above the floor %.1f / %.1f / %.1f MB\n",
                *rmin, median(ratios), *rmax, *mmin, median(above), *mmax);
}

// Where the memory above the floor lies (medians): anonymous pages and file pages.
void printSplit(const Series &app, const Series &floor)
{
    std::printf("  above the floor: anonymous %+.1f MB (%.1f against %.1f), file pages %+.1f MB (%.1f against %.1f)\n",
                app.anon() - floor.anon(), app.anon(), floor.anon(), app.file() - floor.file(), app.file(),
                floor.file());
}

// Median length of each step of the app's start-up: from one mark to the next, in launch order.
void printBreakdown(const char *title, const Series &series)
{
    struct Step
    {
        const char *label;
        double (*length)(const Sample &);
    };
    static const Step steps[] = {
        {"process and libraries", [](const Sample &s) { return s.at("main"); }},
        {"toolkit and fonts", [](const Sample &s) { return std::max(0.0, s.at("toolkit") - s.at("main")); }},
        {"store open", [](const Sample &s) { return std::max(0.0, s.at("store") - s.at("toolkit")); }},
        {"palette", [](const Sample &s) { return std::max(0.0, s.at("palette") - s.at("store")); }},
        {"scheduler", [](const Sample &s) { return std::max(0.0, s.at("scheduler") - s.at("palette")); }},
        {"services and gates", [](const Sample &s) { return std::max(0.0, s.at("services") - s.at("scheduler")); }},
        {"QML load", [](const Sample &s) { return std::max(0.0, s.at("qml") - s.at("services")); }},
        {"window, tray, media keys", [](const Sample &s) { return std::max(0.0, s.at("window") - s.at("qml")); }},
        {"first frame", [](const Sample &s) { return std::max(0.0, s.firstFrameMs() - s.at("window")); }},
        // The session decided and its screen built (the shell for a signed-in start), once the first frame is up.
        {"screen settled", [](const Sample &s) { return std::max(0.0, s.at("settled") - s.firstFrameMs()); }},
        {"to idle", [](const Sample &s) {
             return std::max(0.0, s.idleMs() - std::max(s.firstFrameMs(), s.at("settled")));
         }},
    };
    std::printf("where the time goes, %s (median ms of each step)\n", title);
    for (const Step &step : steps)
        std::printf("  %-26s %9.1f ms\n", step.label, series.medianOf(step.length));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--prepare-signed-in") {
        // A signed-in home to look at by hand (a profiler, a debugger): prepared in the folder given, not run.
        QDir().mkpath(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/Documents"));
        return prepareSignedIn(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    int first = 1;
    const bool onXvfb = argc > 1 && QByteArray(argv[1]) == "--xvfb";
    if (onXvfb)
        ++first;
    const int rounds = argc > first ? std::max(1, QByteArray(argv[first]).toInt()) : 7;
    const QString floorProgram =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("startup_floor"));
    const QString vorela = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../vorela"));
    for (const QString &program : {vorela, floorProgram}) {
        if (!QFile::exists(program)) {
            std::fprintf(stderr, "startup: %s not found (build it first)\n", qPrintable(program));
            return 2;
        }
    }
    PrivateBus bus;
    if (!bus.start()) {
        std::fprintf(stderr, "startup: no private session bus (is dbus-daemon installed?)\n");
        return 2;
    }
    const quint16 port = unusedLoopbackPort();
    PrivateDisplay xvfb;
    if (onXvfb && !xvfb.start()) {
        std::fprintf(stderr, "startup: no X server of its own (is Xvfb installed?)\n");
        return 2;
    }
    const QString display = onXvfb ? xvfb.display() : QString();

    // On Xvfb the GL driver compiles every shader of a first frame, and keeps them in the cache folder for the
    // next start: each of the three keeps one cache folder through the run, filled by one round not counted, so
    // the rounds measure a start as every start after the first one is (--cold-caches: a new one each round).
    const bool coldCaches = std::find_if(argv + 1, argv + argc, [](const char *a) {
                                return QByteArray(a) == "--cold-caches";
                            }) != argv + argc;
    const bool keptCaches = onXvfb && !coldCaches;
    QTemporaryDir emptyCache, floorCache, signedInCache;
    const auto withCache = [keptCaches](QProcessEnvironment env, const QTemporaryDir &cache) {
        if (keptCaches)
            env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        return env;
    };

    const double loadBefore = loadAverage();
    Series empty, signedIn, floor;
    for (int i = keptCaches ? -1 : 0; i < rounds; ++i) {
        QTemporaryDir emptyHome; // an empty store each time
        QDir(emptyHome.path()).mkpath(QStringLiteral("Documents"));
        QTemporaryDir signedInHome;
        QDir(signedInHome.path()).mkpath(QStringLiteral("Documents"));
        if (!prepareSignedIn(signedInHome.path()))
            return 1;
        const Sample a =
            measure(vorela, {}, withCache(homeEnvironment(emptyHome.path(), bus.address(), port, display), emptyCache));
        const Sample f = measure(floorProgram, {},
                                 withCache(homeEnvironment(emptyHome.path(), bus.address(), port, display), floorCache));
        const Sample s = measure(
            vorela, {}, withCache(homeEnvironment(signedInHome.path(), bus.address(), port, display), signedInCache));
        if (a.idleMs() < 0 || f.idleMs() < 0 || s.idleMs() < 0) {
            std::fprintf(stderr, "startup: round %d did not reach idle (vorela %.0f, floor %.0f, signed in %.0f)\n", i,
                         a.idleMs(), f.idleMs(), s.idleMs());
            for (const Sample *failed : {&a, &f, &s}) {
                if (failed->idleMs() < 0)
                    std::fprintf(stderr, "  %s: %s\n", failed == &a ? "vorela" : failed == &f ? "floor" : "signed in",
                                 failed->ending.constData());
            }
            return 1;
        }
        if (i < 0)
            continue; // the round that fills the caches
        empty.samples.push_back(a);
        floor.samples.push_back(f);
        signedIn.samples.push_back(s);
    }

    const double af = empty.frame(), ai = empty.idle(), ar = empty.rss();
    const double ff = floor.frame(), fi = floor.idle(), fr = floor.rss();
    const double sf = signedIn.frame(), si = signedIn.idle(), sr = signedIn.rss();
    std::printf("start-up, %s, median of %d rounds%s\n",
                onXvfb ? qPrintable(QStringLiteral("under Xvfb (%1, xcb)").arg(display)) : "offscreen", rounds,
                !onXvfb ? "" : keptCaches ? ", shader caches kept from a round before" : ", shader caches new each round");
    std::printf("machine load (one-minute average): %.2f before the rounds, %.2f after\n", loadBefore, loadAverage());
    std::printf("%-22s %12s %12s %12s\n", "", "first frame", "idle", "RSS at idle");
    std::printf("%-22s %9.1f ms %9.1f ms %9.1f MB\n", "vorela (empty store)", af, ai, ar);
    std::printf("%-22s %9.1f ms %9.1f ms %9.1f MB\n", "floor (bare window)", ff, fi, fr);
    std::printf("ratio to idle: %.2fx (goal <= 1.4x, %s); memory above the floor: %.1f MB (goal <= 20 MB, %s)\n",
                ai / fi, verdict(ai / fi <= 1.4), ar - fr, verdict(ar - fr <= 20));
    printRoundRanges(empty, floor);
    printSplit(empty, floor);
    std::printf("%-22s %9.1f ms %9.1f ms %9.1f MB\n", "vorela (signed in)", sf, si, sr);
    std::printf("signed in, into the shell: ratio to idle %.2fx (goal <= 1.5x, %s); memory above the floor: %.1f MB "
                "(goal <= 20 MB, %s)\n",
                si / fi, verdict(si / fi <= 1.5), sr - fr, verdict(sr - fr <= 20));
    printRoundRanges(signedIn, floor);
    printSplit(signedIn, floor);
    printBreakdown("empty store", empty);
    printBreakdown("signed in", signedIn);
    std::printf("the floor, for comparison: process and libraries %.1f ms, toolkit, fonts and its QML %.1f ms, first "
                "frame %.1f ms\n",
                floor.medianOf([](const Sample &s) { return s.at("main"); }),
                floor.medianOf([](const Sample &s) { return std::max(0.0, s.at("qml") - s.at("main")); }),
                floor.medianOf([](const Sample &s) { return std::max(0.0, s.firstFrameMs() - s.at("qml")); }));
    return 0;
}
