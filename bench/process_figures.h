#pragma once
// Figures a benchmark reads off its own process: a median, this thread's CPU time and resident memory.

#include <QByteArray>
#include <QFile>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace benchfigures {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// CPU time of this thread, in ms: other work on a busy machine does not count.
inline double threadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Resident memory now and at its peak, in MB, from /proc.
inline std::pair<double, double> residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    double now = 0, peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            const auto value = [&] { return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0; };
            if (line.startsWith("VmRSS:"))
                now = value();
            else if (line.startsWith("VmHWM:"))
                peak = value();
        }
    }
    return {now, peak};
}

// Starts a new peak: the kernel sets the high-water mark back to what is resident now.
inline void resetPeak()
{
    malloc_trim(0); // what earlier rounds freed goes back first, or it would hide this round's growth
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace benchfigures
