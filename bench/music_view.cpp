// Music screen figures: the songs tab (its model and rows from the library, then the first frame) at 10,000
// songs against the same at 100 (goal: within twice, the rows being made lazily), and typing a title into the
// real search field of the music screen, each keystroke until the results list holds the new results and until
// the next frame is drawn (goal: under 8 ms, half a frame, the slowest keystroke too). The scan and the bare search
// are bench/music_library's. Offscreen, medians of rounds.
//
//   build/bench/music_view [rounds]      (default 7)
//   MUSIC_VIEW_KEYS=1 build/bench/music_view   also prints each keystroke's two figures
//   MUSIC_VIEW_TEXT=N build/bench/music_view 1  types that text instead

#include "bench_fixtures.h"
#include "core/clock.h"
#include "core/theme/shipped_look.h"
#include "data/local/local_store.h"
#include "services/alarm/alarm_engine.h"
#include "services/reminder_scheduler.h"
#include "state/music/music_library_controller.h"
#include "state/shared/services.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

extern void qml_register_types_Vorela();

using namespace vorela;
using vorela::bench::SilentAlarms;
using vorela::bench::shortWav;

namespace {

const QStringList kWords{QStringLiteral("باران"), QStringLiteral("Night"), QStringLiteral("دریا"),
                         QStringLiteral("Sun"), QStringLiteral("کوچه"), QStringLiteral("Road")};

// `count` songs, 20 to a folder.
QString makeFolder(const QString &root, int count)
{
    const QByteArray wav = shortWav();
    for (int made = 0; made < count; ++made) {
        const QString path = root + QStringLiteral("/Artist %1/Album %2").arg(made / 200).arg(made / 20);
        QDir().mkpath(path);
        QFile file(path + QStringLiteral("/%1 %2 %3.wav").arg(kWords[made % 6], kWords[(made / 7) % 6]).arg(made));
        file.open(QIODevice::WriteOnly);
        file.write(wav);
    }
    return root;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QQuickItem *findNamed(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Chooses `folder` as the music folder and waits for the scan and the header pass.
bool scanFolder(MusicLibraryController &library, const QString &folder)
{
    library.load(true);
    if (!waitFor([&] { return library.picking(); }, 5000))
        return false;
    bool headers = false;
    auto connection = QObject::connect(&library, &MusicLibraryController::headerLengthsRead, [&] { headers = true; });
    library.answerFolderPick(QUrl::fromLocalFile(folder));
    const bool ok = waitFor([&] { return library.status() == MusicLibraryController::Ready && headers; }, 120'000);
    QObject::disconnect(connection);
    return ok;
}

const char *kTab = R"(
    import QtQuick
    import Vorela
    Item {
        id: root
        property bool shown: false
        SongListTab {
            objectName: "tab"
            anchors.fill: parent
            view: "sorted"
            active: root.shown
        }
    })";

struct TabFigures
{
    double model = 0; // the songs asked of the library, the model filled and the rows in view made
    double frame = 0; // ... and the first frame drawn
    int rows = 0;
};

TabFigures measureTab(QQuickWindow &window, QQuickItem *root, int rounds)
{
    std::vector<double> model, frame;
    int rows = 0;
    for (int r = 0; r < rounds; ++r) {
        root->setProperty("shown", false);
        window.grabWindow();
        QElapsedTimer t;
        t.start();
        root->setProperty("shown", true);
        QQuickItem *list = findNamed(root, QStringLiteral("songList"));
        QMetaObject::invokeMethod(list, "forceLayout");
        model.push_back(t.nsecsElapsed() / 1e6);
        window.grabWindow();
        frame.push_back(t.nsecsElapsed() / 1e6);
        rows = 0;
        for (QQuickItem *child : list->property("contentItem").value<QQuickItem *>()->childItems())
            rows += child->objectName().startsWith(QStringLiteral("songTile_"));
    }
    return {median(model), median(frame), rows};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;qt.multimedia*=false");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    vorela::theme::applyShippedLook();
    qml_register_types_Vorela();

    QTemporaryDir dir;
    const QString small = makeFolder(dir.filePath(QStringLiteral("small")), 100);
    const QString large = makeFolder(dir.filePath(QStringLiteral("large")), 10'000);
    LocalStore store(dir.filePath(QStringLiteral("store")));
    QDir().mkpath(store.folder());
    store.init();
    ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    SilentAlarms alarms;
    ReminderScheduler reminders(store, alarms, clock);
    Services services(store, reminders, alarms, clock);
    Services::setInstance(&services);
    MusicLibraryController &library = services.musicLibrary();

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow window;
    window.resize(900, 900);
    window.contentItem()->setProperty("LayoutMirroring.enabled", true);
    window.show();

    QQmlComponent tabComponent(&engine);
    tabComponent.setData(kTab, QUrl(QStringLiteral("qrc:/bench/MusicTab.qml")));
    auto *tabRoot = qobject_cast<QQuickItem *>(tabComponent.create());
    if (!tabRoot) {
        std::fprintf(stderr, "%s\n", qPrintable(tabComponent.errorString()));
        return 1;
    }
    tabRoot->setParentItem(window.contentItem());
    tabRoot->setSize(QSizeF(900, 900));

    if (!scanFolder(library, small)) {
        std::fprintf(stderr, "the 100-song folder was not scanned\n");
        return 1;
    }
    const TabFigures few = measureTab(window, tabRoot, rounds);
    if (!scanFolder(library, large)) {
        std::fprintf(stderr, "the 10,000-song folder was not scanned\n");
        return 1;
    }
    const int songs = library.songCount();
    const TabFigures many = measureTab(window, tabRoot, rounds);
    delete tabRoot;

    std::printf("music_view: %d rounds, medians in ms, offscreen 900 x 900\n\n", rounds);
    std::printf("%-36s %12s %12s %8s\n", "songs tab", "model+rows", "first frame", "rows");
    std::printf("%-36s %12.2f %12.2f %8d\n", "100 songs", few.model, few.frame, few.rows);
    std::printf("%-36s %12.2f %12.2f %8d\n", qPrintable(QStringLiteral("%1 songs").arg(songs)), many.model, many.frame,
                many.rows);
    std::printf("%-36s %12.2fx %11.2fx   goal <= 2x: %s\n", "ratio", many.model / few.model, many.frame / few.frame,
                many.frame <= 2 * few.frame ? "met" : "MISSED");

    // The music screen itself, searching the 10,000 songs.
    QQmlComponent screenComponent(&engine, QUrl(QStringLiteral("qrc:/Vorela/features/music/MusicPlayerScreen.qml")));
    auto *screen = qobject_cast<QQuickItem *>(screenComponent.create());
    if (!screen) {
        std::fprintf(stderr, "%s\n", qPrintable(screenComponent.errorString()));
        return 1;
    }
    screen->setParentItem(window.contentItem());
    screen->setSize(QSizeF(900, 900));
    // Every new music screen scans its folder again.
    waitFor([&] { return library.status() == MusicLibraryController::Loading; }, 5000);
    waitFor([&] { return library.status() == MusicLibraryController::Ready; }, 60'000);
    window.grabWindow();
    QQuickItem *field = findNamed(screen, QStringLiteral("musicSearchField"));
    screen->setProperty("searching", true);
    field->forceActiveFocus();
    window.grabWindow();
    // The results list is made when the search first opens.
    QQuickItem *results = findNamed(screen, QStringLiteral("musicSearchResults"));
    if (!field || !results) {
        std::fprintf(stderr, "the music screen's search field or results were not found\n");
        return 1;
    }

    // MUSIC_VIEW_TEXT types another text (one letter alone: the way to profile the first keystroke).
    const QString typed = qEnvironmentVariableIsSet("MUSIC_VIEW_TEXT") ? qEnvironmentVariable("MUSIC_VIEW_TEXT")
                                                                      : QStringLiteral("Night Road 4321");
    std::vector<double> toResults, toFrame, cpuResults;
    // The interface thread's own processor time per keystroke: a keystroke whose time on the clock is far above
    // it waited for the processor (another program on the same cores), not for its own work.
    const auto threadCpuMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    };
    for (int round = 0; round < rounds; ++round) {
        field->setProperty("text", QString());
        window.grabWindow();
        for (const QChar c : typed) {
            QElapsedTimer t;
            t.start();
            const double cpuStart = threadCpuMs();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QGuiApplication::sendEvent(&window, &press);
            QGuiApplication::sendEvent(&window, &release);
            QMetaObject::invokeMethod(findNamed(results, QStringLiteral("songList")), "forceLayout");
            toResults.push_back(t.nsecsElapsed() / 1e6);
            cpuResults.push_back(threadCpuMs() - cpuStart);
            window.grabWindow();
            toFrame.push_back(t.nsecsElapsed() / 1e6);
            // Between two keystrokes the program's event loop runs, as it does between a user's keys (what a
            // keystroke leaves for after it, such as the list it replaced, is done there, untimed).
            QCoreApplication::processEvents();
        }
    }
    const QString shownText = field->property("text").toString();
    const int found = results->property("count").toInt();
    const double slowResults = *std::max_element(toResults.begin(), toResults.end());
    const double slowFrame = *std::max_element(toFrame.begin(), toFrame.end());
    const auto slowAt = std::max_element(toResults.begin(), toResults.end()) - toResults.begin();
    if (std::getenv("MUSIC_VIEW_KEYS")) {
        for (size_t i = 0; i < toResults.size(); ++i)
            std::printf("key %zu '%s' %.2f %.2f (processor %.2f)\n", i, qPrintable(QString(typed[i % typed.size()])),
                        toResults[i], toFrame[i], cpuResults[i]);
    }
    std::printf("\nsearch field over %d songs, typing \"%s\" (%d found at the end; field reads \"%s\"), %zu keystrokes\n",
                songs, qPrintable(typed), found, qPrintable(shownText), toResults.size());
    std::printf("%-36s %10.2f median %8.2f slowest   goal < 8 ms: %s\n", "keystroke to updated results", median(toResults),
                slowResults, slowResults < 8 ? "met" : "MISSED");
    std::printf("%-36s %10.2f median %8.2f slowest   (the interface thread's processor time)\n",
                "  keystroke's own processor time", median(cpuResults),
                *std::max_element(cpuResults.begin(), cpuResults.end()));
    std::printf("%-36s round %lld, letter %lld of %lld\n", "  slowest keystroke", slowAt / typed.size() + 1,
                slowAt % typed.size() + 1, qsizetype(typed.size()));
    std::printf("%-36s %10.2f median %8.2f slowest   (offscreen software drawing)\n", "keystroke to drawn frame",
                median(toFrame), slowFrame);
    // What a keystroke's time is made of: the library's search for the text typed so far (the same searches,
    // timed alone after the typing), the rest being the list's model and rows.
    std::vector<double> searches(size_t(typed.size()), 0.0);
    for (qsizetype i = 0; i < typed.size(); ++i) {
        std::vector<double> each;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer t;
            t.start();
            const QList<Song> found = library.searchSongs(typed.left(i + 1));
            each.push_back(t.nsecsElapsed() / 1e6);
        }
        searches[size_t(i)] = median(each);
    }
    const auto slowSearch = std::max_element(searches.begin(), searches.end());
    std::printf("%-36s %10.2f median %8.2f slowest (letter %lld)   of the keystroke above\n", "  of which the library's search",
                median(searches), *slowSearch, qlonglong(slowSearch - searches.begin() + 1));
    delete screen;
    return 0;
}
