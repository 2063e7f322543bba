#pragma once

// The work the box hands to a thread of its own: a frame's write in flight (box_write.cpp) and a compaction's
// copy (box_compact.cpp).

#include "data/local/box.h"

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include <unistd.h>

namespace vorela {

struct Box::InFlight
{
    std::thread thread;
    int fd = -1;
    QByteArray frame;
    qint64 offset = 0;
    QString key;
    std::optional<Entry> previous;
    bool wasRemoved = false;
    int error = 0;
    FileIdentity expected; // the file as the box left it when the write began
    FileIdentity before;   // as the worker found it
    FileIdentity after;    // as its write left it
};

// A compaction's copy on a worker: the live frames as they stood at its start (in file order), copied from the
// data file through a handle of its own into the compaction file, which stays open for the frames written
// meanwhile.
struct Box::Background
{
    std::thread thread;
    std::atomic<bool> done{false};
    int source = -1;
    int target = -1;
    qint64 end = 0;         // the data file's length at the start: what the copy covers
    int superseded = 0;     // the box's count at the start
    std::vector<Entry> frames; // the live frames as they stood (no values), in file order
    std::vector<qint64> newOffsets;
    qint64 written = 0;
    enum class Outcome { Running, Copied, Changed, Failed } outcome = Outcome::Running;
    int error = 0;
    QByteArray path; // of the compaction file

    // The copy, and on a failure the compaction file removed at once.
    void run();
    void copy();

    ~Background()
    {
        if (thread.joinable())
            thread.join();
        if (source >= 0)
            ::close(source);
        if (target >= 0)
            ::close(target);
    }
};

} // namespace vorela
