// Compaction: the live frames copied into the compaction file, which then takes the data file's place; in the
// write that made it due, or on a worker while the box goes on serving.
#include "data/local/box.h"
#include "data/local/box_parts.h"
#include "data/local/box_workers.h"

#include <QDebug>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vorela {

using namespace boxparts;

namespace {

// Removes a compaction file that is given up. Its bytes go back to the tests' full disk, as a file system frees
// them (a real one does once the last handle is closed).
void removeCopy(int fd, const QByteArray &path)
{
    struct stat info;
    const qint64 size = fd >= 0 && ::fstat(fd, &info) == 0 ? qint64(info.st_size) : 0;
    ::unlink(path.constData());
    qint64 left = g_spaceLeft.load();
    while (size > 0 && left >= 0 && !g_spaceLeft.compare_exchange_weak(left, left + size)) {
    }
}

// Room a compaction leaves free besides its copy: for the frames written meanwhile and the other boxes' writes.
qint64 compactionMargin(qint64 live)
{
    return std::max<qint64>(live / 4, 1024 * 1024);
}

} // namespace

qint64 Box::liveBytes() const
{
    qint64 live = 0;
    for (const auto &[key, entry] : m_index)
        live += entry.length;
    return live;
}

bool Box::compactionDue() const
{
    if (m_superseded <= 0)
        return false;
    const auto live = double(m_index.size());
    if (m_superseded > boxformat::compactionMinSuperseded && double(m_superseded) > boxformat::compactionMinShare * live)
        return true;
    // Few frames superseded, but large ones. The file is at least twice the bound before this can hold, so the
    // index is summed only for large files.
    if (m_writeOffset <= 2 * boxformat::compactionMinSupersededBytes)
        return false;
    const qint64 liveSize = liveBytes();
    const qint64 dead = m_writeOffset - liveSize;
    return dead > boxformat::compactionMinSupersededBytes && dead > liveSize;
}

bool Box::roomToCompact(qint64 live) const
{
    const qint64 needed = live + compactionMargin(live);
    const qint64 standIn = g_spaceLeft.load();
    if (standIn >= 0)
        return standIn >= needed;
    struct statvfs info;
    if (::statvfs(QFile::encodeName(m_folder).constData(), &info) != 0)
        return true; // unknown: the copy finds out, and gives its space back when it fails
    return qint64(info.f_bavail) * qint64(info.f_frsize) >= needed;
}

void Box::compactAfterWrite()
{
    // After a failed compaction, none starts in the write that found it failed: only at a later one.
    if (m_backgroundOn) {
        settleBackground(false);
        // Writes of megabytes that outrun the copy (its flush to disk is the slow part) wait for it, rather than
        // let the file grow meanwhile without a bound.
        if (m_background && m_writeOffset - m_background->end > boxformat::compactionMinSupersededBytes)
            settleBackground(true);
        if (!m_background && m_changes >= m_compactAgainFrom && compactionDue())
            startBackgroundCompaction();
        return;
    }
    if (m_changes < m_compactAgainFrom || !compactionDue())
        return;
    if (!roomToCompact(liveBytes())) {
        m_compactionPending = true;
        return;
    }
    // The write itself is on disk: a failed compaction only leaves the file longer than it needs to be.
    try {
        compact();
    } catch (const StoreError &e) {
        m_compactionPending = true;
        m_compactAgainFrom = m_changes + 1;
        qWarning().noquote() << "Box" << m_name << "compaction failed, will retry:" << e.message();
    }
}

void Box::compact()
{
    settleWrite();
    refuseWhileReadOnly();
    dropBackground();
    ensureFile();
    if (copyCompacted())
        return;
    // A frame no longer read back as indexed: the file changed behind the box since the check above. Nothing is
    // dropped: the box reopens what is at the path, writes again what it lacks, and compacts that.
    m_fileSuspect = true;
    ensureFile();
    if (!copyCompacted())
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not compact box: the file keeps changing."),
                         dataPath());
}

bool Box::copyCompacted()
{
    std::vector<Entry *> live;
    live.reserve(m_index.size());
    for (auto &[key, entry] : m_index)
        if (entry.length > 0) // an unreadable record with no frame has nothing to copy
            live.push_back(&entry);
    std::sort(live.begin(), live.end(), [](const Entry *a, const Entry *b) { return a->offset < b->offset; });

    QFile out(compactionPath());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered, kPrivate))
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not compact box: ") + out.errorString(),
                         compactionPath(), errno);
    auto drop = [&] {
        removeCopy(out.handle(), QFile::encodeName(compactionPath()));
        out.close();
    };
    auto abandon = [&](const QString &why, int error) {
        drop();
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not compact box: ") + why, dataPath(), error);
    };
    qint64 written = 0;
    auto writeOut = [&](const QByteArray &bytes) {
        if (const int error = writeAt(out.handle(), bytes.constData(), bytes.size(), written))
            abandon(systemText(error), error);
        written += bytes.size();
    };

    std::vector<qint64> newOffsets;
    newOffsets.reserve(live.size());
    QByteArray window;
    qint64 windowStart = -1;
    QByteArray pending;
    pending.reserve(2 * kChunk);
    const int fd = m_data.isOpen() ? m_data.handle() : -1;
    for (const Entry *e : live) {
        const bool inWindow = windowStart >= 0 && e->offset >= windowStart
                              && e->offset + e->length <= windowStart + window.size();
        if (!inWindow) {
            window.resize(qsizetype(std::max<qint64>(kChunk, e->length)));
            const qint64 got = fd >= 0 ? readAt(fd, window.data(), window.size(), e->offset) : -1;
            if (got < 0)
                abandon(systemText(errno), errno);
            window.resize(qsizetype(got));
            windowStart = e->offset;
        }
        // Each frame is checked as it is copied: one that ends early or fails its CRC means the file changed.
        const char *frame = window.constData() + (e->offset - windowStart);
        if (window.size() < qsizetype(e->offset - windowStart) + qsizetype(e->length) || !frameMatches(*e, frame)) {
            qWarning().noquote() << "Box" << m_name << "compaction stopped: the frame at byte" << e->offset
                                 << "no longer reads back";
            drop();
            return false;
        }
        pending.append(frame, e->length);
        newOffsets.push_back(written + pending.size() - e->length);
        if (pending.size() >= kChunk) {
            writeOut(pending);
            pending.clear();
        }
    }
    if (!pending.isEmpty())
        writeOut(pending);
    if (::fsync(out.handle()) != 0)
        abandon(QStringLiteral("could not flush the compaction file."), errno);
    out.close();

    m_data.close();
    if (::rename(QFile::encodeName(compactionPath()).constData(), QFile::encodeName(dataPath()).constData()) != 0) {
        QFile::remove(compactionPath());
        openDataFile();
        noteFile();
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not compact box: the rename failed."), dataPath());
    }
    syncFolder(m_folder);
    openDataFile();
    for (size_t i = 0; i < live.size(); ++i)
        live[i]->offset = newOffsets[i];
    m_writeOffset = written;
    m_superseded = 0;
    m_compactionPending = false;
    noteFile();
    return true;
}

void Box::Background::run()
{
    while (g_holdCopies.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    copy();
    if (outcome != Outcome::Copied) {
        // The space goes back at once, not at the box's next write: on a full disk the other boxes need it.
        removeCopy(target, path);
        ::close(target);
        target = -1;
    }
    done.store(true);
}

void Box::Background::copy()
{
    QByteArray window;
    qint64 windowStart = -1;
    QByteArray pending;
    pending.reserve(2 * kChunk);
    auto flush = [this, &pending] {
        if (pending.isEmpty())
            return true;
        error = writeAt(target, pending.constData(), pending.size(), written);
        written += pending.size();
        pending.clear();
        return error == 0;
    };
    newOffsets.reserve(frames.size());
    for (const Entry &e : frames) {
        const bool inWindow = windowStart >= 0 && e.offset >= windowStart
                              && e.offset + e.length <= windowStart + window.size();
        if (!inWindow) {
            window.resize(qsizetype(std::max<qint64>(kChunk, e.length)));
            const qint64 got = readAt(source, window.data(), window.size(), e.offset);
            if (got < 0) {
                error = errno;
                outcome = Outcome::Failed;
                return;
            }
            window.resize(qsizetype(got));
            windowStart = e.offset;
        }
        const char *frame = window.constData() + (e.offset - windowStart);
        if (window.size() < qsizetype(e.offset - windowStart) + qsizetype(e.length) || !frameMatches(e, frame)) {
            outcome = Outcome::Changed;
            return;
        }
        newOffsets.push_back(written + pending.size());
        pending.append(frame, e.length);
        if (pending.size() >= kChunk && !flush()) {
            outcome = Outcome::Failed;
            return;
        }
    }
    if (!flush()) {
        outcome = Outcome::Failed;
        return;
    }
    // The copy reaches the disk before it can take the data file's place.
    if (::fsync(target) != 0) {
        error = errno;
        outcome = Outcome::Failed;
        return;
    }
    outcome = Outcome::Copied;
}

void Box::setCompactInBackground(bool on)
{
    if (!on)
        dropBackground();
    m_backgroundOn = on;
}

void Box::finishBackgroundCompaction()
{
    settleWrite();
    settleBackground(true);
}

void Box::startBackgroundCompaction()
{
    if (m_readOnly || m_fileSuspect || !m_data.isOpen()) // a suspect file is checked whole by the next write first
        return;
    auto background = std::make_unique<Background>();
    background->frames.reserve(m_index.size());
    qint64 live = 0;
    for (const auto &[key, e] : m_index) {
        if (e.length > 0) // an unreadable record with no frame has nothing to copy
            background->frames.push_back(Entry{std::nullopt, e.offset, e.length, e.checksum, e.valueAt, e.unreadable});
        live += e.length;
    }
    if (!roomToCompact(live)) {
        m_compactionPending = true; // started at a later write, once the space is there
        return;
    }
    background->path = QFile::encodeName(compactionPath());
    std::sort(background->frames.begin(), background->frames.end(),
              [](const Entry &a, const Entry &b) { return a.offset < b.offset; });
    background->end = m_writeOffset;
    background->superseded = m_superseded;
    background->source = ::fcntl(m_data.handle(), F_DUPFD_CLOEXEC, 0);
    background->target = ::open(background->path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (background->source < 0 || background->target < 0) {
        qWarning().noquote() << "Box" << m_name << "could not start a compaction, will retry:" << systemText(errno);
        if (background->target >= 0)
            ::unlink(background->path.constData());
        m_compactionPending = true;
        m_compactAgainFrom = m_changes + 1;
        return;
    }
    Background *work = background.get();
    background->thread = std::thread([work] { work->run(); });
    m_background = std::move(background);
}

void Box::dropBackground()
{
    if (!m_background)
        return;
    std::unique_ptr<Background> background = std::move(m_background);
    background->thread.join();
    removeCopy(background->target, background->path);
    m_compactionPending = true;
}

void Box::settleBackground(bool wait)
{
    if (!m_background || (!wait && !m_background->done.load()))
        return;
    std::unique_ptr<Background> background = std::move(m_background);
    background->thread.join();
    placeBackground(*background);
}

void Box::placeBackground(Background &background)
{
    const QByteArray compaction = QFile::encodeName(compactionPath());
    auto give_up = [&](const char *why, int error) {
        if (background.target >= 0)
            removeCopy(background.target, compaction); // else removed by the worker already
        m_compactionPending = true;
        m_compactAgainFrom = m_changes + 1;
        qWarning().noquote() << "Box" << m_name << "compaction failed, will retry:" << why
                             << (error ? systemText(error) : QString());
    };
    if (background.outcome == Background::Outcome::Changed) {
        // A frame no longer read back as indexed: the next write checks the file whole.
        m_fileSuspect = true;
        give_up("a frame no longer reads back", 0);
        return;
    }
    if (background.outcome != Background::Outcome::Copied)
        return give_up("the copy failed", background.error);
    if (m_readOnly || m_fileSuspect || !fileAsNoted())
        return give_up("the box file changed meanwhile", 0);

    // The frames written since the copy began, as they are: whole frames, in their order.
    const int fd = m_data.handle();
    QByteArray chunk;
    for (qint64 at = background.end; at < m_writeOffset;) {
        chunk.resize(qsizetype(std::min<qint64>(kChunk * 16, m_writeOffset - at)));
        const qint64 got = readAt(fd, chunk.data(), chunk.size(), at);
        if (got <= 0)
            return give_up("the latest frames could not be read", got < 0 ? errno : EIO);
        if (const int error = writeAt(background.target, chunk.constData(), qsizetype(got),
                                      background.written + (at - background.end)))
            return give_up("the latest frames could not be copied", error);
        at += got;
    }
    if (::rename(compaction.constData(), QFile::encodeName(dataPath()).constData()) != 0)
        return give_up("the rename failed", errno);
    // The frames copied last and the rename reach the disk on a worker; until then they are as safe as any
    // write of the box (which reaches the file, not the disk).
    const int target = std::exchange(background.target, -1);
    std::thread([target, folder = m_folder] {
        ::fsync(target);
        ::close(target);
        syncFolder(folder);
    }).detach();

    const qint64 tail = m_writeOffset - background.end;
    m_data.close();
    openDataFile();
    // Each frame copied moves to its place in the copy; the frames written since follow it.
    for (auto &[key, entry] : m_index) {
        if (entry.length == 0)
            continue;
        if (entry.offset >= background.end) {
            entry.offset = entry.offset - background.end + background.written;
            continue;
        }
        const auto found = std::lower_bound(background.frames.begin(), background.frames.end(), entry.offset,
                                            [](const Entry &e, qint64 offset) { return e.offset < offset; });
        if (found == background.frames.end() || found->offset != entry.offset) {
            m_fileSuspect = true; // cannot happen: every entry before the copy's end was copied
            continue;
        }
        entry.offset = background.newOffsets[size_t(found - background.frames.begin())];
    }
    m_writeOffset = background.written + tail;
    m_superseded = std::max(0, m_superseded - background.superseded);
    m_compactionPending = false;
    noteFile();
}

} // namespace vorela
