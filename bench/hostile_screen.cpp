// Hostile answers seen by the interface thread, in a real offscreen window:
//  - 100,000 one-letter chat deltas (2.1 MB of events) to the assistant screen with 40 messages of history: the
//    interface thread's CPU time from the send until the reply stands, and the wall time;
//  - an avatar address that answers 5 GB as fast as it is read: the bytes the server wrote when the picture gave
//    up, and the resident memory the process added at its peak.
// The scripted server runs on the interface thread too, so its writing is in the figure.
//
// The picture goes through the network access the application gives its QML engine (bounded read buffer, disk
// cache in a temporary folder).
//
//   QT_QPA_PLATFORM=offscreen build/bench/hostile_screen [rounds] [chat|avatar]      (default 3; medians; both)
#include "app/image_cache.h"
#include "app/rounded_picture.h"
#include "state/assistant/assistant_chat.h"
#include "state/assistant/chat_bubbles.h"

#include "screen_rig.h"
#include "test_http_server.h"

#include "process_figures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// Measures what two oversized answers cost the client, with the scripted server and the interface
// sharing one thread, so nothing moves unless the event loop is turned. main runs the chat part
// and then the avatar part, and prints medians over the rounds. Both parts start a request and
// turn the loop through waitUntil until the reply stands or the transfer ends. A chat round builds
// its own rig, while the avatar rounds share one engine, disk cache and window, each with a new
// server.
Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using vorela::test::TestHttpServer;

using namespace benchfigures;

namespace {

// Returns nothing on a timeout, so callers judge by the state they read afterwards. AllEvents does
// not block when the queue is empty, so idle polling also counts as the calling thread's CPU time.
void waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct FloodFigures
{
    double threadMs = 0, wallMs = 0;
    int changes = 0;
    // Stays false when the screen or its chat is not found, so such a round is printed as NOT
    // WHOLE.
    bool whole = false;
};

FloodFigures chatFlood()
{
    constexpr int kDeltas = 100000;
    testing::ScreenRig rig(QDateTime(QDate(2025, 3, 21), QTime(9, 0)));
    QByteArray history = "[";
    for (int i = 0; i < 40; ++i)
        history += QByteArray(i ? "," : "") + R"({"role":")" + (i % 2 ? "assistant" : "user")
                   + R"(","content":"پیام شماره )" + QByteArray::number(i) + R"( از گفت‌وگوی پیشین"})";
    history += "]";
    QByteArray stream;
    // Either event is 22 bytes (the letter takes two in UTF-8, the escaped line break two as
    // well), so 24 each avoids a reallocation.
    stream.reserve(kDeltas * 24);
    // Every 50th delta is a line break, giving lines of 49 letters. The last index, 99,999, leaves
    // 49 as well, so the stream ends with a line break.
    for (int i = 0; i < kDeltas; ++i)
        stream += i % 50 == 49 ? "data: {\"delta\":\"\\n\"}\n\n" : "data: {\"delta\":\"ب\"}\n\n";
    rig.server().setHandler([&](const TestHttpServer::Request &request, const TestHttpServer::ExchangePtr &exchange) {
        if (request.path == "/sync") {
            exchange->reply(200, R"({"tasks":[],"categories":[],"serverTime":"2025-01-01T00:00:00.000Z"})");
        } else if (request.path == "/ai/history" && request.method == "GET") {
            exchange->reply(200, history);
        } else if (request.path == "/ai/chat") {
            exchange->beginStream();
            // All events are handed over at once; how they are split on arrival is left to the
            // socket and the event loop.
            exchange->sendChunk(stream);
            exchange->endStream();
        } else {
            exchange->reply(404, "{}");
        }
    });
    FloodFigures figures;
    QQuickWindow *window = rig.show(R"(AssistantScreen { objectName: "assistant"; anchors.fill: parent })", 900, 700);
    QQuickItem *screen = window ? rig.find(QStringLiteral("assistant")) : nullptr;
    auto *chat = screen ? screen->property("chat").value<AssistantChat *>() : nullptr;
    if (!chat)
        return figures;
    // The history has to be in before the counter is connected and the clocks start, or its
    // loading would be counted with the reply.
    waitUntil([&] { return chat->bubbles()->rowCount() == 40; }, 10000);
    QObject::connect(chat->bubbles(), &QAbstractItemModel::dataChanged, [&] { ++figures.changes; });
    QElapsedTimer wall;
    wall.start();
    const double cpu = threadMs();
    chat->send(QStringLiteral("یک پاسخ بلند بده"));
    // Relies on send having set pending before it returns; otherwise the wait would end at once.
    waitUntil([&] { return !chat->pending(); }, 120000);
    figures.threadMs = threadMs() - cpu;
    figures.wallMs = double(wall.nsecsElapsed()) / 1e6;
    const int row = chat->bubbles()->rowCount() - 1;
    figures.whole = chat->bubbles()->textAt(row).size() == kDeltas - 1; // the last "\n" is trimmed
    return figures;
}

struct AvatarFigures
{
    double sentMb = 0, peakMb = 0, ms = 0;
};

AvatarFigures endlessAvatar(QQmlEngine &engine, QQuickWindow &window)
{
    constexpr qint64 kTotal = qint64(5) * 1024 * 1024 * 1024;
    TestHttpServer server;
    TestHttpServer::ExchangePtr open;
    qint64 sent = 0;
    bool ended = false;
    QTimer feed;
    const QByteArray piece(256 * 1024, 'x');
    QObject::connect(&feed, &QTimer::timeout, &feed, [&] {
        if (!open || !open->isOpen()) {
            // The feed starts only with a request, so an exchange that is no longer open means the
            // client has hung up.
            ended = open != nullptr;
            return;
        }
        // Tops the backlog up to 512 KiB: from 300 KiB one piece makes 556 and the loop stops. It
        // stays under 768 KiB, so the server's own buffer adds little to the measured memory.
        while (open->unsentBytes() < 2 * piece.size() && sent < kTotal) {
            open->sendChunk(piece);
            sent += piece.size();
        }
        // The whole 5 GB was handed over without the client giving up; this ends the wait too.
        if (sent >= kTotal)
            ended = true;
    });
    server.setHandler([&](const TestHttpServer::Request &, const TestHttpServer::ExchangePtr &exchange) {
        open = exchange;
        exchange->beginStream(200, "image/png");
        feed.start(1);
    });
    // Reset before the base is read, so that the peak belongs to this round and not to an earlier
    // one or the chat part.
    resetPeak();
    const double base = residentMb().first;
    QElapsedTimer t;
    t.start();
    QQmlComponent component(&engine);
    component.setData("import Vorela\nRoundedImage { width: 40; height: 40; source: \""
                          + server.url(QStringLiteral("/endless.png")).toUtf8() + "\" }",
                      QUrl());
    std::unique_ptr<QObject> picture(component.create());
    // This sets the visual parent only; the unique_ptr still owns the picture and deletes it
    // before the server goes. If creation failed, the cast gives null and the wait runs to its
    // timeout.
    if (auto *item = qobject_cast<QQuickItem *>(picture.get()))
        item->setParentItem(window.contentItem());
    waitUntil([&] { return ended; }, 120000);
    AvatarFigures figures;
    figures.ms = double(t.nsecsElapsed()) / 1e6;
    // Bytes still queued in the server are taken off: 40 pieces sent with 512 KiB unsent give 9.5
    // MiB.
    figures.sentMb = double(sent - (open ? open->unsentBytes() : 0)) / (1024.0 * 1024.0);
    figures.peakMb = residentMb().second - base;
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QGuiApplication, which picks its platform when constructed. A platform
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to one round.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    testing::prepareQuickTests();

    if (only.isEmpty() || only == "chat") {
        std::vector<double> cpu, wall, changes;
        bool whole = true;
        for (int r = 0; r < rounds; ++r) {
            const FloodFigures f = chatFlood();
            cpu.push_back(f.threadMs);
            wall.push_back(f.wallMs);
            changes.push_back(f.changes);
            // One incomplete reply marks the whole run, since a median would hide it.
            whole = whole && f.whole;
        }
        std::printf("100,000 chat deltas, assistant screen shown: interface thread %.0f ms CPU, %.0f ms wall, "
                    "%.0f model changes, reply %s (median of %d)\n",
                    median(cpu), median(wall), median(changes), whole ? "whole" : "NOT WHOLE", rounds);
    }
    // Any word other than avatar ends here, so an unknown one runs neither part.
    if (!only.isEmpty() && only != "avatar")
        return 0;

    // Declaration order matters: the engine does not own the factory, so the factory must outlive
    // it, and the folder must outlive both. Destruction runs in reverse, window first.
    QTemporaryDir cache;
    CachedNetworkFactory network(cache.path());
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setNetworkAccessManagerFactory(&network);
    QQuickWindow window;
    std::vector<double> sent, peak, ms;
    for (int r = 0; r < rounds; ++r) {
        const AvatarFigures f = endlessAvatar(engine, window);
        sent.push_back(f.sentMb);
        peak.push_back(f.peakMb);
        ms.push_back(f.ms);
    }
    std::printf("5 GB avatar answer (cap %lld MiB): %.1f MiB taken by the client, peak +%.1f MB resident, "
                "%.0f ms (median of %d)\n",
                RoundedPicture::maxBytes / (1024 * 1024), median(sent), median(peak), median(ms), rounds);
    return 0;
}
