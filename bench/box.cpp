// Box file figures for 100,000 task-sized records: puts per second, the time to open the box against the floor
// of reading the same file raw and computing its CRC-32 (with zlib, and with the box's own CRC-32, which folds
// by carry-less multiplication where the processor has it), and the time of one compaction.
#include "data/local/box.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using vorela::Box;
using vorela::Json;

namespace {
Json taskLike(int i)
{
    Json progress = Json::object();
    progress["2026-12-1" + std::to_string(i % 10)] = Json{{"status", "done"}, {"checks", 1}, {"spentSeconds", 1200}};
    return Json{{"id", "b6f0c1de-4a7e-4e0b-9d3f-" + std::to_string(100000000000 + i)},
                {"space", "daily"},
                {"categoryId", "c-morning"},
                {"title", "مطالعه‌ی فصل " + std::to_string(i)},
                {"description", "یادداشت کوتاهی برای این کار"},
                {"date", "2026-12-15"},
                {"repeat", "weekly"},
                {"weekdays", Json::array({0, 2, 4})},
                {"repeatUntil", nullptr},
                {"startTime", "08:00"},
                {"endTime", "09:30"},
                {"checklistTotal", 3},
                {"progress", progress},
                {"reminderType", "alarm"},
                {"reminderOffsetMinutes", 10},
                {"notifyBeforeMinutes", 0},
                {"pinned", false},
                {"deletedAt", nullptr}};
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int count = 100000;
    QTemporaryDir dir;
    std::vector<Json> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i)
        records.push_back(taskLike(i));

    QElapsedTimer t;
    double putSeconds = 0;
    {
        auto box = Box::open(dir.path(), QStringLiteral("tasks"));
        t.start();
        for (int i = 0; i < count; ++i)
            box->put(QString::fromStdString(records[size_t(i)]["id"].get<std::string>()), records[size_t(i)]);
        putSeconds = t.nsecsElapsed() / 1e9;
    }
    const QString path = dir.filePath(QStringLiteral("tasks.vbox"));
    const qint64 bytes = QFile(path).size();

    // Best of three for the open and the floor, to keep the page cache the same for both.
    // Rounds from the command line (default 3); each round opens once and reads the floor both ways.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    double openSeconds = 1e9, floorSeconds = 1e9, ownFloorSeconds = 1e9;
    std::vector<double> opens;
    for (int round = 0; round < rounds; ++round) {
        t.start();
        auto box = Box::open(dir.path(), QStringLiteral("tasks"));
        opens.push_back(t.nsecsElapsed() / 1e9);
        openSeconds = std::min(openSeconds, opens.back());
        if (box->size() != count)
            return 1;
        box.reset();
        t.start();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray raw = f.readAll();
        volatile uLong c = crc32(0, reinterpret_cast<const Bytef *>(raw.constData()), uInt(raw.size()));
        (void)c;
        floorSeconds = std::min(floorSeconds, t.nsecsElapsed() / 1e9);
        t.start();
        QFile g(path);
        g.open(QIODevice::ReadOnly);
        const QByteArray again = g.readAll();
        volatile quint32 own = vorela::boxformat::checksum(again.constData(), again.size());
        (void)own;
        ownFloorSeconds = std::min(ownFloorSeconds, t.nsecsElapsed() / 1e9);
    }
    std::sort(opens.begin(), opens.end());

    // Where the open's time goes (timed frame by frame, so the phases add up to a little more than the open).
    vorela::boxtesting::OpenProfile profile;
    {
        vorela::boxtesting::setOpenProfile(&profile);
        auto box = Box::open(dir.path(), QStringLiteral("tasks"));
        vorela::boxtesting::setOpenProfile(nullptr);
    }

    double compactSeconds = 0;
    {
        auto box = Box::open(dir.path(), QStringLiteral("tasks"));
        t.start();
        box->compact();
        compactSeconds = t.nsecsElapsed() / 1e9;
    }

    std::printf("box of %d task-sized records, %.1f MB\n", count, bytes / 1e6);
    std::printf("%-34s %12s\n", "figure", "value");
    std::printf("%-34s %12.0f\n", "puts per second", count / putSeconds);
    std::printf("%-34s %10.1f ms (best of %d; median %.1f, slowest %.1f)\n", "open (read, check, index)",
                openSeconds * 1e3, rounds, opens[opens.size() / 2] * 1e3, opens.back() * 1e3);
    std::printf("%-34s %10.1f ms\n", "floor (raw read + zlib CRC-32)", floorSeconds * 1e3);
    std::printf("%-34s %11.2fx (goal 2x)\n", "open / floor", openSeconds / floorSeconds);
    std::printf("%-34s %10.1f ms\n", "floor with the box's own CRC-32", ownFloorSeconds * 1e3);
    std::printf("%-34s %11.2fx\n", "open / that floor", openSeconds / ownFloorSeconds);
    std::printf("%-34s %10.1f ms\n", "compaction", compactSeconds * 1e3);
    std::printf("open, by phase (one profiled open, %lld frames):\n", static_cast<long long>(profile.frames));
    std::printf("%-34s %10.1f ms\n", "  reading the file", profile.readNs / 1e6);
    std::printf("%-34s %10.1f ms\n", "  CRC-32 of each frame", profile.crcNs / 1e6);
    std::printf("%-34s %10.1f ms\n", "  checking key and value decode", profile.checkNs / 1e6);
    std::printf("%-34s %10.1f ms\n", "  index inserts", profile.indexNs / 1e6);
    return 0;
}
