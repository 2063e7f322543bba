// Start-up figures: `vorela` over an empty store, from launch to its first frame and to idle, against a
// minimal Qt Quick window made the same way (QApplication, Material style, the same fonts, one
// ApplicationWindow), the floor. Both run offscreen as separate processes, alternately, several times; the
// medians are printed with the ratio and both processes' resident memory at idle.
//
//   build/bench/startup [rounds]      (default 7; the floor is this program run with --floor)

#include "core/startup_marks.h"
#include "core/theme/fonts.h"
#include "core/theme/quick_style.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int runFloor(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setLayoutDirection(Qt::RightToLeft);
    vorela::fonts::load();
    vorela::theme::useProjectStyle();
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        ApplicationWindow {
            width: 1280; height: 800; visible: true; title: "floor"
            Label { anchors.centerIn: parent; text: "ورود" }
        }
    )");
    if (engine.rootObjects().isEmpty())
        return 1;
    vorela::watchStartupMarks(qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst()));
    return app.exec();
}

struct Sample
{
    double firstFrameMs = -1;
    double idleMs = -1;
    double rssMb = -1;
};

double residentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

Sample measure(const QString &program, const QStringList &args, const QString &home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORELA_STARTUP_MARKS"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home + QStringLiteral("/Documents"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setReadChannel(QProcess::StandardError);
    Sample s;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return s;
    QByteArray pending;
    while (s.idleMs < 0 && t.elapsed() < 20000) {
        if (!p.waitForReadyRead(20000 - int(t.elapsed())))
            break;
        pending += p.readAllStandardError();
        const double now = t.nsecsElapsed() / 1e6;
        if (s.firstFrameMs < 0 && pending.contains("vorela-mark first-frame"))
            s.firstFrameMs = now;
        if (pending.contains("vorela-mark idle"))
            s.idleMs = now;
    }
    if (s.idleMs >= 0) {
        // Let the allocator settle briefly after the first idle moment.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            p.waitForReadyRead(300 - int(settle.elapsed()));
        s.rssMb = residentMb(p.processId());
    }
    p.kill();
    p.waitForFinished(5000);
    return s;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--floor")
        return runFloor(argc, argv);

    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;
    const QString self = QCoreApplication::applicationFilePath();
    const QString vorela = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../vorela"));
    if (!QFile::exists(vorela)) {
        std::fprintf(stderr, "startup: %s not found (build the app first)\n", qPrintable(vorela));
        return 2;
    }

    std::vector<double> appFrame, appIdle, appRss, floorFrame, floorIdle, floorRss;
    for (int i = 0; i < rounds; ++i) {
        QTemporaryDir home; // an empty store each time
        QDir(home.path()).mkpath(QStringLiteral("Documents"));
        const Sample a = measure(vorela, {}, home.path());
        const Sample f = measure(self, {QStringLiteral("--floor")}, home.path());
        if (a.idleMs < 0 || f.idleMs < 0) {
            std::fprintf(stderr, "startup: round %d did not reach idle (vorela %.0f, floor %.0f)\n", i, a.idleMs, f.idleMs);
            return 1;
        }
        appFrame.push_back(a.firstFrameMs);
        appIdle.push_back(a.idleMs);
        appRss.push_back(a.rssMb);
        floorFrame.push_back(f.firstFrameMs);
        floorIdle.push_back(f.idleMs);
        floorRss.push_back(f.rssMb);
    }

    const double af = median(appFrame), ai = median(appIdle), ar = median(appRss);
    const double ff = median(floorFrame), fi = median(floorIdle), fr = median(floorRss);
    std::printf("start-up, offscreen, median of %d rounds\n", rounds);
    std::printf("%-22s %12s %12s %12s\n", "", "first frame", "idle", "RSS at idle");
    std::printf("%-22s %9.1f ms %9.1f ms %9.1f MB\n", "vorela (empty store)", af, ai, ar);
    std::printf("%-22s %9.1f ms %9.1f ms %9.1f MB\n", "floor (bare window)", ff, fi, fr);
    std::printf("ratio to idle: %.2fx (goal <= 1.50x); memory above the floor: %.1f MB (goal <= 40 MB)\n",
                ai / fi, ar - fr);
    return 0;
}
