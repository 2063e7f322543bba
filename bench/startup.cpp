// Start-up figures: `vorela` from launch to its first frame and to idle, against a minimal Qt Quick window made
// the same way (QApplication, Material style, the same fonts, one ApplicationWindow), the floor: a program of its
// own (startup_floor), so that it carries none of the core's code or libraries. Two starts of the app: over an
// empty store (to the sign-in page) and signed in (a complete cached profile, the welcome done and the tokens of
// a real sign-in in the home's encrypted token file) into the main shell. The signed-in start talks to the
// development service (build/vorela-devservice), started here once on a free loopback port and stopped at the
// end: each round's home signs in to it first, and the account holds a few tasks, so the start's sync, profile,
// configuration and catalogue requests get real answers as they would on a network. The same home is started
// once more against a loopback port nothing listens on (every request fails at once): printed as "offline", for
// comparison only. Every process runs offscreen on a private session bus started here (so no real keyring,
// portal or notification server is asked), alternately, several times; the medians are printed with the ratio,
// each process's resident memory at idle, and where the app's start-up time goes.
//
// "Idle" is the first moment the event loop has nothing left to do after a frame that shows the settled screen
// (the sign-in page or the shell, not the loading spinner). Requests still out then are not waited for.
//
//   build/bench/startup [rounds]      (default 7; the floor is build/bench/startup_floor, a program of its own)
//   build/bench/startup --xvfb [rounds] [--cold-caches]   (the same on an X server of its own, Xvfb on a free
//       display, stopped at the end: every process runs on the xcb platform there, with the GL driver's shader
//       caches as an earlier start left them, or new each round with --cold-caches)
//   build/bench/startup --prepare-signed-in DIR      (only prepares a signed-in home in DIR, to start by hand: the
//       service's state is kept in DIR/service, and the commands that start the service and the app are printed)

#include "data/api/api_client.h"
#include "data/api/encrypted_file_secret_store.h"
#include "data/api/token_storage.h"
#include "data/local/local_store.h"
#include "data/models/task.h"
#include "data/models/user_profile.h"
#include "data/repositories/auth_repository.h"

#include <QCoreApplication>
#include <QDir>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <stdexcept>
#include <utility>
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

// The development service on a free loopback port, every one-time code fixed; stopped by its pid with the
// object, and by itself should this program end otherwise (its standard input closes).
class PrivateService
{
public:
    static constexpr const char *code = "24680";

    bool start(const QString &program, const QStringList &extraArguments = {})
    {
        if (!QFile::exists(program)) {
            m_error = program + QStringLiteral(" not found (build vorela-devservice first)");
            return false;
        }
        m_service.setProgram(program);
        m_service.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--code"),
                                           QString::fromLatin1(code), QStringLiteral("--resend"), QStringLiteral("0"),
                                           QStringLiteral("--with-parent")}
                               + extraArguments);
        m_service.setProcessChannelMode(QProcess::MergedChannels);
        m_service.start();
        if (!m_service.waitForStarted(5000)) {
            m_error = m_service.errorString();
            return false;
        }
        static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:(\\d+))"));
        QByteArray output;
        QElapsedTimer t;
        t.start();
        while (m_origin.isEmpty()) {
            if (t.elapsed() > 10000 || !m_service.waitForReadyRead(int(10000 - t.elapsed()))) {
                m_error = QStringLiteral("the service printed no address: ") + QString::fromUtf8(output);
                return false;
            }
            output += m_service.readAll();
            if (const auto match = listening.match(QString::fromUtf8(output)); match.hasMatch()) {
                m_origin = match.captured(1);
                m_port = quint16(match.captured(2).toUInt());
            }
        }
        // Its request log ("vorela-devservice: GET /me 200"), kept until asked for, so the pipe never fills.
        QObject::connect(&m_service, &QProcess::readyRead, &m_service, [this] { m_log += m_service.readAll(); });
        return true;
    }
    void stop()
    {
        if (m_service.state() == QProcess::NotRunning)
            return;
        m_service.terminate();
        if (!m_service.waitForFinished(3000)) {
            m_service.kill();
            m_service.waitForFinished(3000);
        }
    }
    ~PrivateService() { stop(); }
    // The requests it answered since the last call, one a line.
    QByteArray takeLog()
    {
        while (m_service.waitForReadyRead(20)) // what is in the pipe, not only what was read from it
            m_log += m_service.readAll();
        m_log += m_service.readAll();
        return std::exchange(m_log, {});
    }
    const QString &origin() const { return m_origin; }
    quint16 port() const { return m_port; }
    const QString &error() const { return m_error; }

private:
    QProcess m_service;
    QString m_origin;
    quint16 m_port = 0;
    QString m_error;
    QByteArray m_log;
};

// The result of `future` once it finished (the event loop runs meanwhile), its failure rethrown.
template<typename T>
T awaited(QFuture<T> future, int timeoutMs = 10000)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        if (!future.isFinished())
            loop.exec();
        if (!future.isFinished())
            throw std::runtime_error("the service did not answer within 10 s");
    }
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

using vorela::Json;

const QString kPhone = QStringLiteral("09120000000");

// A few of the account's tasks, made on another device: around today, in both spaces, one repeating daily and
// one with a notification; what the start's sync brings down into an empty planner.
Json accountTasks()
{
    const QDate today = QDate::currentDate();
    static const char *const titles[] = {"مطالعهٔ فیزیک", "ورزش صبح", "خرید هفته", "کلاس زبان", "تمرین ریاضی",
                                         "کتاب خواندن", "جلسهٔ گروه", "مرور شیمی", "تماس با خانواده", "نوشتن گزارش"};
    Json list = Json::array();
    for (int i = 0; i < 10; ++i) {
        vorela::Task task;
        task.id = QStringLiteral("bench-task-%1").arg(i);
        task.space = i % 3 == 0 ? vorela::Space::study : vorela::Space::daily;
        task.title = QString::fromUtf8(titles[i]);
        task.date = today.addDays(i % 5 - 2).toString(Qt::ISODate);
        task.startTime = QStringLiteral("%1:00").arg(8 + i, 2, 10, QLatin1Char('0'));
        task.endTime = QStringLiteral("%1:30").arg(8 + i, 2, 10, QLatin1Char('0'));
        if (i == 1)
            task.repeat = vorela::TaskRepeat::daily;
        if (i == 3)
            task.reminderType = vorela::ReminderType::notification;
        list.push_back(task.toJson());
    }
    return list;
}

// What a signed-in user's machine holds, made the way the app makes it: a sign-in through `origin` with the
// fixed code (the tokens go to the encrypted token file, where the app looks when no keyring answers, and the
// profile the service answers is cached and owns the store), the profile completed, and the welcome seen.
// With `seedTasks` the account's tasks are sent to the service too (once: later sign-ins find them there).
bool prepareSignedIn(const QString &home, const QString &origin, bool seedTasks = false)
{
    try {
        vorela::LocalStore store(home + QStringLiteral("/Documents"));
        store.init();
        vorela::EncryptedFileSecretStore secrets(home + QStringLiteral("/.local/share/Vorela/Vorela/tokens.bin"));
        vorela::TokenStorage tokens(secrets);
        vorela::ApiClient::Options options = vorela::ApiClient::defaultOptions();
        options.baseUrl = QUrl(origin);
        vorela::ApiClient api(tokens, options);
        vorela::AuthRepository auth(api, tokens, store);
        awaited(auth.requestOtp(kPhone));
        if (!awaited(auth.verifyOtp(kPhone, QString::fromLatin1(PrivateService::code))))
            throw std::runtime_error("signed in, but the profile could not be fetched");
        const vorela::UserProfile profile = awaited(auth.updateProfile(
            Json{{"name", "سارا"}, {"birthDate", "1995-06-14"}, {"education", "کارشناسی"}}));
        if (!profile.isComplete())
            throw std::runtime_error("the service did not keep the profile");
        if (seedTasks)
            awaited(api.post(QStringLiteral("/sync"), Json{{"tasks", accountTasks()}}));
        store.set(QString::fromLatin1(vorela::storekeys::welcomeDone), true);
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

// --prepare-signed-in DIR: a signed-in home in DIR to start by hand (a profiler, a debugger), with the service's
// state kept in DIR/service so that a service started by hand over it accepts the home's tokens.
int prepareByHand(const QString &home, const QString &serviceProgram, const QString &vorela)
{
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QDir().mkpath(home + QStringLiteral("/service"));
    PrivateService service;
    if (!service.start(serviceProgram, {QStringLiteral("--data"), home + QStringLiteral("/service")})) {
        std::fprintf(stderr, "startup: %s\n", qPrintable(service.error()));
        return 1;
    }
    if (!prepareSignedIn(home, service.origin(), true))
        return 1;
    service.stop();
    const QString port = QString::number(service.port()); // free a moment ago; any other port does as well
    std::printf("prepared a signed-in home in %s; start the service, then the app:\n"
                "  %s --port %s --data %s/service\n"
                "  HOME=%s XDG_DATA_HOME=%s/.local/share XDG_CONFIG_HOME=%s/.config XDG_CACHE_HOME=%s/.cache "
                "XDG_DOCUMENTS_DIR=%s/Documents VORELA_API_BASE_URL=http://127.0.0.1:%s VORELA_STARTUP_MARKS=1 %s\n"
                "(the access token lasts 15 minutes; after that the app's first request refreshes it)\n",
                qPrintable(home), qPrintable(serviceProgram), qPrintable(port), qPrintable(home), qPrintable(home),
                qPrintable(home), qPrintable(home), qPrintable(home), qPrintable(home), qPrintable(port),
                qPrintable(vorela));
    return 0;
}

// The figures of one signed-in series: its medians and ratio to the floor, by round, and the memory split.
void printSignedIn(const char *label, const Series &series, const Series &floor, bool withGoal)
{
    const double fi = floor.idle(), fr = floor.rss();
    std::printf("%-22s %9.1f ms %9.1f ms %9.1f MB\n", label, series.frame(), series.idle(), series.rss());
    if (withGoal)
        std::printf("signed in, service answering, into the shell: ratio to idle %.2fx (goal <= 1.5x, %s); memory "
                    "above the floor: %.1f MB (goal <= 20 MB, %s)\n",
                    series.idle() / fi, verdict(series.idle() / fi <= 1.5), series.rss() - fr,
                    verdict(series.rss() - fr <= 20));
    else
        std::printf("signed in, offline (no service at the port; for comparison, no goal): ratio to idle %.2fx; "
                    "memory above the floor: %.1f MB\n",
                    series.idle() / fi, series.rss() - fr);
    printRoundRanges(series, floor);
    printSplit(series, floor);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QDir here(QDir::cleanPath(QCoreApplication::applicationDirPath()));
    const QString floorProgram = here.absoluteFilePath(QStringLiteral("startup_floor"));
    const QString vorela = QDir::cleanPath(here.absoluteFilePath(QStringLiteral("../vorela")));
    const QString serviceProgram = QDir::cleanPath(here.absoluteFilePath(QStringLiteral("../vorela-devservice")));
    if (argc > 2 && QByteArray(argv[1]) == "--prepare-signed-in")
        return prepareByHand(QDir(QString::fromLocal8Bit(argv[2])).absolutePath(), serviceProgram, vorela);
    int first = 1;
    const bool onXvfb = argc > 1 && QByteArray(argv[1]) == "--xvfb";
    if (onXvfb)
        ++first;
    const int rounds = argc > first ? std::max(1, QByteArray(argv[first]).toInt()) : 7;
    for (const QString &program : {vorela, floorProgram, serviceProgram}) {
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
    PrivateService service;
    if (!service.start(serviceProgram)) {
        std::fprintf(stderr, "startup: no development service: %s\n", qPrintable(service.error()));
        return 2;
    }
    const quint16 deadPort = unusedLoopbackPort();
    PrivateDisplay xvfb;
    if (onXvfb && !xvfb.start()) {
        std::fprintf(stderr, "startup: no X server of its own (is Xvfb installed?)\n");
        return 2;
    }
    const QString display = onXvfb ? xvfb.display() : QString();

    // The account's tasks go to the service once, from a home of their own (another device's).
    {
        QTemporaryDir seedHome;
        QDir(seedHome.path()).mkpath(QStringLiteral("Documents"));
        if (!prepareSignedIn(seedHome.path(), service.origin(), true))
            return 1;
    }

    // On Xvfb the GL driver compiles every shader of a first frame, and keeps them in the cache folder for the
    // next start: each of the four keeps one cache folder through the run, filled by one round not counted, so
    // the rounds measure a start as every start after the first one is (--cold-caches: a new one each round).
    const bool coldCaches = std::find_if(argv + 1, argv + argc, [](const char *a) {
                                return QByteArray(a) == "--cold-caches";
                            }) != argv + argc;
    const bool keptCaches = onXvfb && !coldCaches;
    QTemporaryDir emptyCache, floorCache, signedInCache, offlineCache;
    const auto withCache = [keptCaches](QProcessEnvironment env, const QTemporaryDir &cache) {
        if (keptCaches)
            env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        return env;
    };

    const double loadBefore = loadAverage();
    Series empty, signedIn, offline, floor;
    int syncAnswered = 0, requestsAsked = 0;
    for (int i = keptCaches ? -1 : 0; i < rounds; ++i) {
        QTemporaryDir emptyHome; // an empty store each time
        QDir(emptyHome.path()).mkpath(QStringLiteral("Documents"));
        QTemporaryDir signedInHome, offlineHome; // each signed in anew
        for (const QTemporaryDir *home : {&signedInHome, &offlineHome}) {
            QDir(home->path()).mkpath(QStringLiteral("Documents"));
            if (!prepareSignedIn(home->path(), service.origin()))
                return 1;
        }
        service.takeLog(); // the sign-ins'
        const quint16 port = service.port();
        const Sample a = measure(
            vorela, {}, withCache(homeEnvironment(emptyHome.path(), bus.address(), deadPort, display), emptyCache));
        const Sample f = measure(
            floorProgram, {}, withCache(homeEnvironment(emptyHome.path(), bus.address(), deadPort, display), floorCache));
        const Sample s = measure(
            vorela, {}, withCache(homeEnvironment(signedInHome.path(), bus.address(), port, display), signedInCache));
        // What the signed-in start asked of the service in the 300 ms after idle: its sync answered, and
        // nothing refused (a refused token would have measured the sign-in page instead).
        const QByteArray asked = service.takeLog();
        static const QRegularExpression refusal(QStringLiteral("^vorela-devservice: (\\S+ \\S+) ([45]\\d\\d)$"),
                                                QRegularExpression::MultilineOption);
        if (const auto refused = refusal.match(QString::fromUtf8(asked)); refused.hasMatch()) {
            std::fprintf(stderr, "startup: round %d: the service refused the signed-in start's %s (%s)\n", i,
                         qPrintable(refused.captured(1)), qPrintable(refused.captured(2)));
            return 1;
        }
        if (i >= 0) {
            syncAnswered += asked.contains("POST /sync 200") ? 1 : 0;
            requestsAsked += int(asked.count('\n'));
        }
        const Sample o = measure(
            vorela, {}, withCache(homeEnvironment(offlineHome.path(), bus.address(), deadPort, display), offlineCache));
        const Sample *const all[] = {&a, &f, &s, &o};
        const char *const names[] = {"vorela", "floor", "signed in", "offline"};
        if (std::any_of(std::begin(all), std::end(all), [](const Sample *x) { return x->idleMs() < 0; })) {
            std::fprintf(stderr, "startup: round %d did not reach idle (vorela %.0f, floor %.0f, signed in %.0f, "
                                 "offline %.0f)\n",
                         i, a.idleMs(), f.idleMs(), s.idleMs(), o.idleMs());
            for (int k = 0; k < 4; ++k) {
                if (all[k]->idleMs() < 0)
                    std::fprintf(stderr, "  %s: %s\n", names[k], all[k]->ending.constData());
            }
            return 1;
        }
        if (i < 0)
            continue; // the round that fills the caches
        empty.samples.push_back(a);
        floor.samples.push_back(f);
        signedIn.samples.push_back(s);
        offline.samples.push_back(o);
    }
    service.stop();

    const double af = empty.frame(), ai = empty.idle(), ar = empty.rss();
    const double ff = floor.frame(), fi = floor.idle(), fr = floor.rss();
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
    printSignedIn("vorela (signed in)", signedIn, floor, true);
    std::printf("  the service answered %.1f requests a start on average (the sync, the profile, the configuration, the catalogue), "
                "the sync within 300 ms of idle in %d of %d rounds\n",
                double(requestsAsked) / double(std::max(1, rounds)), syncAnswered, rounds);
    printSignedIn("vorela (offline)", offline, floor, false);
    // The requests leave once the first frame is up, so their answers (and the screen they change) come after
    // idle: they show in the memory read 300 ms later rather than in the time.
    std::printf("  answered against offline (medians): idle %+.1f ms, memory %+.1f MB (anonymous %+.1f, file pages "
                "%+.1f)\n",
                signedIn.idle() - offline.idle(), signedIn.rss() - offline.rss(), signedIn.anon() - offline.anon(),
                signedIn.file() - offline.file());
    printBreakdown("empty store", empty);
    printBreakdown("signed in, service answering", signedIn);
    printBreakdown("signed in, offline", offline);
    std::printf("the floor, for comparison: process and libraries %.1f ms, toolkit, fonts and its QML %.1f ms, first "
                "frame %.1f ms\n",
                floor.medianOf([](const Sample &s) { return s.at("main"); }),
                floor.medianOf([](const Sample &s) { return std::max(0.0, s.at("qml") - s.at("main")); }),
                floor.medianOf([](const Sample &s) { return std::max(0.0, s.firstFrameMs() - s.at("qml")); }));
    return 0;
}
