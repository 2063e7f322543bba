// Tabs of the running shell over a heavy user's store: 10,000 tasks over a year of days, 1,000 columns, notes,
// money records and books, and a music folder of 10,000 songs, scanned by a run before (its lengths, tags and
// song list kept, as a returning user's store holds them). Each round is a fresh process that shows the real
// application root signed in (the window rig of the screen tests, offscreen, 1280 x 800, the service at a port
// nothing listens on), waits for the shell's first settled frame, then opens each of the other nine tabs for the
// first time, and then switches back to each of the ten from another tab. A figure is the time from the tab's
// open call to its settled frame: the last frame before the window stays still for 300 ms (a screen still
// filling in, a picture decoded late, all count), and beside it the time to the first frame after the call.
// Medians over the rounds, with the slowest round beside them.
// Goals: a first open within 100 ms, a switch within 16 ms.
// Every round runs in the look the program ships in (its fonts and Quick Controls style, applied by the rig as the
// start-up applies them); it prints the style and every font family its texts were drawn in, and a round that
// ran in another style or drew a text in a family not bundled fails the whole benchmark.
//
//   QT_QPA_PLATFORM=offscreen build/bench/tabs [rounds]      (default 5)
//   VORELA_TABS_TRACE=1 ... build/bench/tabs 1      (prints, per frame, what moved and which animations run)
//   VORELA_TABS_CALL=1 ...      (prints the time of each open call itself: the screen made, before its frame)
//   VORELA_TABS_ONLY=week ... build/bench/tabs --round <music folder>
//                               (one round in this process, opening that tab alone: the way to profile one open,
//                                e.g. under valgrind --tool=callgrind --collect-atstart=no
//                                --toggle-collect='vorela::MainShellController::open(int)', on a copy made with
//                                objcopy --strip-debug: valgrind cannot read the compressed debug sections)

#include "app_window_rig.h"
#include "bench_fixtures.h"
#include "core/theme/shipped_look.h"
#include "screen_rig.h"
#include "services/motion/motion_preference.h"
#include "services/music/folder_music.h"
#include "state/music/music_library_controller.h"
#include "store_fill.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <cstdio>
#include <map>
#include <vector>

using namespace vorela;

namespace {

constexpr int kQuietMs = 300;
constexpr int kCapMs = 10000;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The time of the window's last frame, from any thread the scene graph renders on.
std::atomic<qint64> g_lastFrame{0};
std::atomic<int> g_frames{0};
std::atomic<qint64> g_firstAfter{0}; // the first frame after g_armed was set
std::atomic<bool> g_armed{false};

// From `start` to the first frame after it (the tab shown) and to the last frame before `kQuietMs` without one
// (settled); -1 for a window that never stays still within `kCapMs`, 0 for one that had nothing to draw.
struct Times
{
    double shown = 0;
    double settled = 0;
};
Times settledMs(qint64 start)
{
    const int framesBefore = g_frames.load();
    qint64 firstFrame = 0;
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < kCapMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 last = g_lastFrame.load();
        if (g_frames.load() != framesBefore && !firstFrame)
            firstFrame = g_firstAfter.load();
        if (g_frames.load() != framesBefore && last > start && (nowNs() - last) / 1000000 >= kQuietMs)
            return {double(firstFrame - start) / 1e6, double(last - start) / 1e6};
        if (g_frames.load() == framesBefore && total.elapsed() >= kQuietMs)
            return {0, 0};
    }
    return {firstFrame ? double(firstFrame - start) / 1e6 : -1, -1};
}

// With VORELA_TABS_TRACE set, each frame after an open call prints what moved since the frame before (an
// item's place, size, opacity, visibility or text) and every animation still running: the way to find what keeps
// a screen drawing.
struct ItemState
{
    QRectF rect;
    qreal opacity = 1;
    bool visible = true;
    QString text;
};
QString pathOf(const QObject *o)
{
    QString path;
    for (; o; o = o->parent()) {
        const QString name = o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                       : o->objectName();
        path = path.isEmpty() ? name : name + QLatin1Char('/') + path;
        if (path.size() > 220)
            break;
    }
    return path;
}
void collectStates(QQuickItem *item, std::map<const QQuickItem *, ItemState> &out)
{
    ItemState s;
    s.rect = QRectF(item->mapToScene(QPointF(0, 0)), item->size());
    s.opacity = item->opacity();
    s.visible = item->isVisible();
    if (item->metaObject()->indexOfProperty("text") >= 0)
        s.text = item->property("text").toString().left(40);
    out[item] = s;
    for (QQuickItem *child : item->childItems())
        collectStates(child, out);
}
std::atomic<qint64> g_openedAt{0}; // the last open call, for the trace's times
void traceFrame(QQuickWindow *window, int frame)
{
    std::fprintf(stderr, "  frame %d at %.1f ms\n", frame, double(nowNs() - g_openedAt.load()) / 1e6);
    static std::map<const QQuickItem *, ItemState> before;
    std::map<const QQuickItem *, ItemState> now;
    collectStates(window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem(),
                  now);
    int changed = 0;
    int made = 0;
    for (const auto &[item, s] : now) {
        const auto was = before.find(item);
        if (was == before.end() && s.visible && ++made <= 3)
            std::fprintf(stderr, "  frame %d new %s\n", frame, qPrintable(pathOf(item)));
        if (was != before.end() && was->second.visible && !s.visible && ++changed <= 12)
            std::fprintf(stderr, "  frame %d hidden %s\n", frame, qPrintable(pathOf(item)));
        if (was == before.end() || !s.visible)
            continue;
        const ItemState &b = was->second;
        if (b.rect != s.rect || b.opacity != s.opacity || b.visible != s.visible || b.text != s.text) {
            if (++changed <= 12)
                std::fprintf(stderr, "  frame %d moved %s (%g,%g %gx%g op %g)\n", frame, qPrintable(pathOf(item)),
                             s.rect.x(), s.rect.y(), s.rect.width(), s.rect.height(), s.opacity);
        }
    }
    if (changed > 12)
        std::fprintf(stderr, "  frame %d ... %d items moved\n", frame, changed);
    if (made > 3)
        std::fprintf(stderr, "  frame %d ... %d items new\n", frame, made);
    before = std::move(now);
    std::function<void(QObject *)> running = [&](QObject *object) {
        for (QObject *child : object->children()) {
            if ((child->inherits("QQuickAbstractAnimation") && child->property("running").toBool())
                || (child->inherits("QAbstractAnimation") && child->property("state").toInt() == 2))
                std::fprintf(stderr, "  frame %d running %s %s\n", frame, child->metaObject()->className(),
                             qPrintable(pathOf(child)));
            if (!qobject_cast<QQuickItem *>(child))
                running(child);
        }
        if (auto *item = qobject_cast<QQuickItem *>(object)) {
            for (QQuickItem *child : item->childItems())
                running(child);
        }
    };
    running(window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem());
}

// Scans the chosen folder as a run of the program does, reading the files' headers after it, and waits for what
// it keeps (the caches in `meta`, the song list beside the store).
bool seedMusic(LocalStore &store)
{
    MusicLibraryController library(store);
    bool headers = false;
    QObject::connect(&library, &MusicLibraryController::headerLengthsRead, [&headers] { headers = true; });
    library.load(false);
    QElapsedTimer waited;
    waited.start();
    while (!(library.status() == MusicLibraryController::Ready && headers) && waited.elapsed() < 120'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThreadPool::globalInstance()->waitForDone(30'000);
    QCoreApplication::processEvents();
    const bool kept = QFile::exists(MusicLibraryController::storedLibraryPath(store));
    if (!headers || library.songCount() == 0 || !kept)
        std::fprintf(stderr, "the music folder was not scanned as a previous run would (%d songs, headers %s, list %s)\n",
                     library.songCount(), headers ? "read" : "not read", kept ? "kept" : "not kept");
    return headers && library.songCount() > 0 && kept;
}

// One round: prints "shell <ms>", then "first <key> <ms>" and "switch <key> <ms>" lines.
int round(const QString &musicFolder)
{
    // What the figures leave out, by design: each round runs as under the desktop's reduced motion, which the
    // shell follows in two places the rounds meet: the navigation entry's colour fade (the entry changes at once,
    // so that a switch is timed to the screen's own content) and the cherry trees' wind, an animation without end
    // (the trees stand still: the frame a tree is drawn in counts, the wind's frames after it do not).
    MotionPreference::desktop().applySetting(QStringLiteral("org.gnome.desktop.interface"),
                                             QStringLiteral("enable-animations"), false);
    // The shipped fonts and style before anything else, as the program's start-up loads them.
    testing::useShippedLook();
    testing::AppWindowRig app(false);
    LocalStore &store = *app.rig.store;
    bench::fillStore(store, 10000, app.rig.clock.now().date());
    store.set(QStringLiteral("theme_choice"), "dark");
    store.set(QStringLiteral("welcome_done"), true);
    store.set(QLatin1String(FolderMusicSource::folderKey), Json(musicFolder.toStdString()));
    // As a previous run leaves the store: the folder scanned, its files' lengths and tags learned and its songs
    // kept beside the store (the music tab of a returning user).
    if (!seedMusic(store))
        return 4;
    app.router->setSessionStatus(GateRouter::SessionStatus::LoggedIn);
    app.router->setProfile(true, true);

    const qint64 loadStart = nowNs();
    app.load(false);
    if (!app.window)
        return 1;
    QObject::connect(
        app.window, &QQuickWindow::frameSwapped, app.window,
        [] {
            const qint64 now = nowNs();
            g_lastFrame.store(now);
            if (g_armed.exchange(false))
                g_firstAfter.store(now);
            g_frames.fetch_add(1);
        },
        Qt::DirectConnection);
    if (qEnvironmentVariableIsSet("VORELA_TABS_TRACE")) {
        QObject::connect(app.window, &QQuickWindow::frameSwapped, app.window, [window = app.window] {
            static int frame = 0;
            traceFrame(window, ++frame);
        });
    }
    if (qEnvironmentVariableIsSet("VORELA_TABS_TRACE")) {
        MusicLibraryController &library = app.rig.services->musicLibrary();
        QObject::connect(&library, &MusicLibraryController::stateChanged, &library, [&library] {
            std::fprintf(stderr, "  music library at %.1f ms: status %d%s%s, %d songs\n",
                         double(nowNs() - g_openedAt.load()) / 1e6, int(library.status()),
                         library.restoring() ? ", restoring" : "", library.refreshing() ? ", refreshing" : "",
                         library.songCount());
        });
    }
    app.window->resize(1280, 800);
    app.window->show();
    g_armed = true;
    const Times shellTimes = settledMs(loadStart);
    std::printf("shell shown %.1f\nshell settled %.1f\n", shellTimes.shown, shellTimes.settled);

    QQuickItem *shell = app.findShown(QStringLiteral("mainShell")).value(0);
    QObject *controller = shell ? shell->property("controller").value<QObject *>() : nullptr;
    if (!controller)
        return 2;
    // What the figures are drawn in: the style and the application font, then every family a visible text of the
    // shell and of each tab resolved to (the bundled ones only, or a fallback slipped in).
    QStringList families = theme::familiesShown(app.window);
    const theme::LookInUse look = theme::lookInUse();
    std::vector<QString> keys;
    for (const QVariant &tab : controller->property("tabs").toList())
        keys.push_back(tab.toMap().value(QStringLiteral("key")).toString());
    auto open = [&](int tab) {
        const qint64 start = nowNs();
        g_openedAt = start;
        if (qEnvironmentVariableIsSet("VORELA_TABS_TRACE"))
            std::fprintf(stderr, "open %s\n", qPrintable(keys[size_t(tab)]));
        g_armed = true;
        QMetaObject::invokeMethod(controller, "open", Q_ARG(int, tab));
        if (qEnvironmentVariableIsSet("VORELA_TABS_CALL"))
            std::fprintf(stderr, "call %s %.1f\n", qPrintable(keys[size_t(tab)]), double(nowNs() - start) / 1e6);
        return settledMs(start);
    };
    const QString only = qEnvironmentVariable("VORELA_TABS_ONLY");
    for (int tab = 1; tab < int(keys.size()); ++tab) {
        if (!only.isEmpty() && keys[size_t(tab)] != only)
            continue;
        const Times t = open(tab);
        std::printf("first-shown %s %.1f\nfirst-settled %s %.1f\n", qPrintable(keys[size_t(tab)]), t.shown,
                    qPrintable(keys[size_t(tab)]), t.settled);
        for (const QString &family : theme::familiesShown(app.window)) {
            if (!families.contains(family))
                families.append(family);
        }
    }
    families.sort();
    std::printf("look: %s\nfamilies: %s\n", qPrintable(look.describe()), qPrintable(families.join(QStringLiteral(", "))));
    std::fflush(stdout);
    const QStringList foreign = theme::foreignFamilies(families);
    if (!look.isShipped() || !foreign.isEmpty()) {
        std::fprintf(stderr,
                     "NOT THE SHIPPED LOOK: the figures would not be the program's (%s; fallback families: %s)\n",
                     qPrintable(look.describe()), foreign.isEmpty() ? "none" : qPrintable(foreign.join(QStringLiteral(", "))));
        return 3;
    }
    if (!only.isEmpty())
        return 0;
    for (int tab = 0; tab < int(keys.size()); ++tab) {
        open((tab + 1) % int(keys.size())); // from another tab, settled
        const Times t = open(tab);
        std::printf("switch-shown %s %.1f\nswitch-settled %s %.1f\n", qPrintable(keys[size_t(tab)]), t.shown,
                    qPrintable(keys[size_t(tab)]), t.settled);
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--round") == 0) {
        QApplication app(argc, argv);
        app.setLayoutDirection(Qt::RightToLeft);
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtFatalMsg || type == QtCriticalMsg)
                std::fprintf(stderr, "%s\n", qPrintable(message));
        });
        return round(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir music;
    bench::writeMusicFolder(music.filePath(QStringLiteral("Music")));

    std::map<QString, std::vector<double>> figures; // "first today", "switch notes", "shell"
    std::vector<QString> order;
    QByteArray lookLines;
    for (int r = 0; r < rounds; ++r) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--round"), music.filePath(QStringLiteral("Music"))});
        if (!child.waitForFinished(300000) || child.exitCode() != 0) {
            std::fprintf(stderr, "round %d failed (exit %d)%s\n", r + 1, child.exitCode(),
                         child.exitCode() == 3 ? ": it did not run in the shipped style and fonts" : "");
            return 1;
        }
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            if (line.startsWith("look: ") || line.startsWith("families: ")) {
                if (r == 0)
                    lookLines += "  " + line + '\n';
                continue;
            }
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() != 3)
                continue;
            const QString name = QString::fromUtf8(parts[0] + ' ' + parts[1]);
            if (!figures.count(name))
                order.push_back(name);
            figures[name].push_back(parts.back().toDouble());
        }
    }
    std::printf("tabs of the shell over 10,000 tasks, 1,000 notes, money records and books, 10,000 songs\n");
    std::printf("(ms to the settled frame; median of %d rounds, slowest round in brackets; -1: never still)\n",
                rounds);
    std::printf("(under reduced motion: the navigation entry's colour fade and the cherry trees' wind are left "
                "out; a tree counts in the frame it is drawn in)\n");
    std::printf("drawn in the shipped look (checked in every round):\n%s", lookLines.constData());
    int missed = 0;
    for (const QString &name : order) {
        std::vector<double> v = figures[name];
        std::sort(v.begin(), v.end());
        const double median = v[v.size() / 2];
        // The goals are for the settled frame; the first frame after the call is printed beside it.
        const bool first = name.startsWith(QLatin1String("first-settled"));
        const bool isSwitch = name.startsWith(QLatin1String("switch-settled"));
        const double goal = first ? 100 : isSwitch ? 16 : 0;
        const bool met = goal == 0 || (median >= 0 && median <= goal);
        missed += met ? 0 : 1;
        std::printf("  %-22s %9.1f  (%7.1f)  %s\n", qPrintable(name), median, v.back(),
                    goal == 0 ? "" : met ? "met" : "MISSED");
    }
    std::printf("goals: first open <= 100 ms, switch <= 16 ms; %d missed\n", missed);
    return 0;
}
