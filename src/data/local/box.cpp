// The box's open and close: its paths, the lock, the recovery of an interrupted compaction or a damaged tail,
// and the scan that reads the index; with the file calls the box's other files share.
#include "data/local/box.h"
#include "core/json_parse.h"
#include "data/local/box_parts.h"
#include "data/local/box_workers.h"
#include "data/local/store_texts.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <time.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorela {

using namespace boxparts;

namespace {

std::atomic<boxtesting::OpenProfile *> g_openProfile{nullptr};

// Adds the time from its start to its end to `into` when profiling; costs a branch otherwise.
class PhaseTimer
{
public:
    PhaseTimer(boxtesting::OpenProfile *profile, qint64 boxtesting::OpenProfile::*into)
        : m_profile(profile), m_into(into), m_start(profile ? now() : 0)
    {
    }
    ~PhaseTimer()
    {
        if (m_profile)
            m_profile->*m_into += now() - m_start;
    }

private:
    static qint64 now()
    {
        timespec t;
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    boxtesting::OpenProfile *m_profile;
    qint64 boxtesting::OpenProfile::*m_into;
    qint64 m_start;
};

} // namespace

namespace boxparts {

std::atomic<qint64> g_spaceLeft{-1};
std::atomic<bool> g_holdCopies{false};

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString damagedSuffix()
{
    return QStringLiteral(".damaged-%1").arg(QDateTime::currentMSecsSinceEpoch());
}

int writeAt(int fd, const char *data, qsizetype length, qint64 offset)
{
    while (length > 0) {
        qsizetype step = length;
        const qint64 space = g_spaceLeft.load();
        if (space >= 0) {
            step = qsizetype(std::min<qint64>(step, space));
            if (step == 0)
                return ENOSPC;
        }
        const ssize_t n = ::pwrite(fd, data, size_t(step), off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        if (space >= 0)
            g_spaceLeft.fetch_sub(n);
        data += n;
        length -= n;
        offset += n;
    }
    return 0;
}

qint64 readAt(int fd, char *data, qint64 length, qint64 offset)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, data + done, size_t(length - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace boxparts

bool StoreError::diskFull() const noexcept
{
    return m_systemError == ENOSPC || m_systemError == EDQUOT;
}

QString StoreError::userText() const
{
    if (diskFull())
        return QString::fromUtf8(storetexts::diskFull);
    switch (m_kind) {
    case Kind::Locked:
        return QString::fromUtf8(storetexts::locked);
    case Kind::Corrupted:
    case Kind::Decode:
        return QString::fromUtf8(storetexts::damaged);
    case Kind::Io:
        if (m_systemError == EACCES || m_systemError == EPERM || m_systemError == EROFS)
            return QString::fromUtf8(storetexts::notWritable);
        return QString::fromUtf8(storetexts::ioFailure);
    case Kind::Refused:
    case Kind::Usage:
        break;
    }
    return QString::fromUtf8(storetexts::notStored);
}

namespace boxtesting {
void setSpaceLeft(qint64 bytes)
{
    g_spaceLeft.store(bytes < 0 ? -1 : bytes);
}
void holdCompactionCopies(bool on)
{
    g_holdCopies.store(on);
}
void setOpenProfile(OpenProfile *profile)
{
    g_openProfile.store(profile);
}
} // namespace boxtesting

Box::Box(QString folder, QString name) : m_folder(std::move(folder)), m_name(std::move(name)) {}

Box::~Box()
{
    settleWrite();
    dropBackground();
    m_data.close();
    if (m_lockFd >= 0) {
        QFile::remove(lockPath());
        ::close(m_lockFd); // releases the lock
    }
}

QString Box::dataPath() const { return m_folder + QLatin1Char('/') + m_name + QLatin1String(boxformat::dataExtension); }
QString Box::compactionPath() const
{
    return m_folder + QLatin1Char('/') + m_name + QLatin1String(boxformat::compactionExtension);
}
QString Box::lockPath() const { return m_folder + QLatin1Char('/') + m_name + QLatin1String(boxformat::lockExtension); }

std::unique_ptr<Box> Box::open(const QString &folder, const QString &name)
{
    QString dir = QDir::cleanPath(folder);
    if (!QDir().mkpath(dir))
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not create the store folder."), dir, EACCES);
    std::unique_ptr<Box> box(new Box(dir, name.toLower()));
    // The lock comes first: nothing of a box that another process has open may be touched, not even its
    // half-finished compaction file.
    box->takeLock();
    box->recoverCompaction();
    box->openDataFile();
    box->readIndex();
    return box;
}

QString Box::moveAside(const QString &folder, const QString &name)
{
    Box probe(QDir::cleanPath(folder), name.toLower());
    const QString suffix = damagedSuffix();
    const QString target = probe.dataPath() + suffix;
    if (QFile::exists(probe.dataPath()) && !QFile::rename(probe.dataPath(), target))
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not move the damaged box aside."), probe.dataPath());
    if (QFile::exists(probe.compactionPath()))
        QFile::rename(probe.compactionPath(), probe.compactionPath() + suffix);
    qWarning().noquote() << "Box" << probe.name() << "moved aside to" << target;
    return target;
}

void Box::takeLock()
{
    const QByteArray path = QFile::encodeName(lockPath());
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not open the lock file."), lockPath(), errno);
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        const Json lock = parseBoundedJson(buffer, buffer + n);
        if (lock.is_object() && lock.contains("isolated") && lock["isolated"] == true)
            qWarning().noquote() << "Box" << m_name << "was last opened in isolated mode.";
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw StoreError(StoreError::Kind::Locked, QStringLiteral("The box is in use by another running process."),
                         lockPath());
    }
    static constexpr char content[] = "{\"isolated\":false}";
    int error = ::ftruncate(fd, 0) != 0 ? errno : 0;
    if (error == 0)
        error = writeAt(fd, content, qsizetype(sizeof content - 1), 0);
    if (error == ENOSPC || error == EDQUOT) {
        // The lock is what keeps a second process out, and it is held; the content only says how the box was
        // opened. Without room for it the file stays empty (which a later open reads as nothing to report) and
        // gets its content at the next open with room.
        qWarning().noquote() << "Box" << m_name << "holds its lock, but there is no room to write the lock file's"
                             << "content; it is written at the next open";
        error = 0;
    }
    if (error != 0) {
        ::close(fd);
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not write the lock file."), lockPath(), error);
    }
    m_lockFd = fd;
}

void Box::recoverCompaction()
{
    const bool data = QFile::exists(dataPath());
    const bool compaction = QFile::exists(compactionPath());
    if (data && compaction) {
        QFile::remove(compactionPath());
    } else if (!data && compaction) {
        qDebug("Restoring compacted file.");
        if (::rename(QFile::encodeName(compactionPath()).constData(), QFile::encodeName(dataPath()).constData()) != 0)
            throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not restore the compacted file."),
                             compactionPath(), errno);
        syncFolder(m_folder);
    }
}

void Box::openDataFile()
{
    m_data.setFileName(dataPath());
    // Unbuffered: writes go straight to the file at an explicit offset (appendFrames), so a failed one leaves
    // nothing in a buffer that a later flush or close could still write.
    if (!m_data.open(QIODevice::ReadWrite | QIODevice::Unbuffered, kPrivate)) {
        const int error = errno;
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not open the box file: ") + m_data.errorString(),
                         dataPath(), error);
    }
}

bool Box::keepTail(int source, qint64 from, qint64 size, const QString &why)
{
    // Only the damaged tail is kept: the part before it stays in the box, so this needs room for the tail alone.
    const QString target = dataPath() + damagedSuffix();
    const QByteArray path = QFile::encodeName(target);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        // Copied through a bounded buffer: the tail may be most of a large file.
        QByteArray chunk(qsizetype(std::min<qint64>(kChunk * 16, std::max<qint64>(size - from, 1))), Qt::Uninitialized);
        for (qint64 at = from; error == 0 && at < size;) {
            const qint64 n = readAt(source, chunk.data(), std::min<qint64>(chunk.size(), size - at), at);
            if (n <= 0) {
                error = n < 0 ? errno : EIO;
                break;
            }
            error = writeAt(fd, chunk.constData(), qsizetype(n), at - from);
            at += n;
        }
        if (error == 0 && ::fsync(fd) != 0)
            error = errno;
        ::close(fd);
    }
    if (error != 0) {
        ::unlink(path.constData());
        qWarning().noquote() << "Box" << m_name << why << "- its damaged tail could not be kept aside ("
                             << systemText(error) << "); the box stays read-only until it can be";
        return false;
    }
    qWarning().noquote() << "Box" << m_name << why << "- the cut tail was kept at" << target;
    return true;
}

void Box::refuseWhileReadOnly() const
{
    if (m_readOnly)
        throw StoreError(StoreError::Kind::Io,
                         QStringLiteral("The box is read-only: its damaged tail could not be kept aside."), dataPath(),
                         ENOSPC);
}

Box::ScanEnd Box::scan(int fd, qint64 size, Index &index, int &superseded) const
{
    // The file is read through a window of a few megabytes rather than whole: only the index stays in memory, and
    // the values are read back from the file when asked for.
    QByteArray window;
    qint64 windowStart = 0;
    boxtesting::OpenProfile *const profile = g_openProfile.load();
    // The `n` bytes from `at` (at + n <= size), read into the window when it does not hold them yet. A read that
    // fails is no damage of the file: the open fails and nothing is cut.
    auto bytesAt = [&](qint64 at, qint64 n) -> const char * {
        if (at >= windowStart && at + n <= windowStart + window.size())
            return window.constData() + (at - windowStart);
        const qint64 want = std::min(size - at, std::max<qint64>(n, 4 * 1024 * 1024));
        window.resize(qsizetype(want));
        PhaseTimer timer(profile, &boxtesting::OpenProfile::readNs);
        const qint64 got = readAt(fd, window.data(), want, at);
        if (got < 0)
            throw StoreError(StoreError::Kind::Io,
                             QStringLiteral("Could not read the box file: ") + systemText(errno), dataPath(), errno);
        if (got < n)
            throw StoreError(StoreError::Kind::Io, QStringLiteral("The box file got shorter while it was read."),
                             dataPath(), EIO);
        window.resize(qsizetype(got));
        windowStart = at;
        return window.constData();
    };
    ScanEnd end;
    qint64 &pos = end.pos;
    while (pos < size) {
        if (size - pos < 4) {
            end.bad = true;
            break;
        }
        end.statedLength = readU32(bytesAt(pos, 4));
        const quint32 statedLength = end.statedLength;
        if (statedLength < 8 || qint64(statedLength) > size - pos) {
            end.bad = true;
            break;
        }
        const char *frame = bytesAt(pos, statedLength);
        const quint32 checksum = readU32(frame + statedLength - 4);
        bool crcMatches;
        {
            PhaseTimer timer(profile, &boxtesting::OpenProfile::crcNs);
            crcMatches = crc(frame, statedLength - 4) == checksum;
        }
        if (!crcMatches) {
            end.bad = true;
            break;
        }
        IndexKey key;
        qsizetype valueAt = 0;
        try {
            PhaseTimer timer(profile, &boxtesting::OpenProfile::checkNs);
            valueAt = checkFrame(frame, statedLength, key);
        } catch (const StoreError &e) {
            throw StoreError(StoreError::Kind::Decode, e.message(), dataPath());
        }
        PhaseTimer timer(profile, &boxtesting::OpenProfile::indexNs);
        if (profile)
            ++profile->frames;
        // Keys written in ascending order (a compacted or synced box, mostly) go at the end without a search.
        const bool last = !index.empty() && std::prev(index.end())->first < key;
        auto it = last ? index.end() : index.find(key);
        if (valueAt < 0) { // deletion
            if (it != index.end()) {
                index.erase(it);
                ++superseded;
            }
        } else {
            Entry entry{std::nullopt, pos, statedLength, checksum, quint16(valueAt)};
            if (it != index.end()) {
                ++superseded;
                it->second = std::move(entry);
            } else {
                index.emplace_hint(index.end(), std::move(key), std::move(entry));
            }
        }
        pos += statedLength;
    }
    return end;
}

void Box::readIndex()
{
    const int fd = m_data.handle();
    struct stat info;
    if (::fstat(fd, &info) != 0)
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not read the box file."), dataPath(), errno);
    const qint64 size = info.st_size;
    const ScanEnd end = scan(fd, size, m_index, m_superseded);
    const qint64 pos = end.pos;
    if (end.bad) {
        if (pos == 0 && size >= 4 && qint64(end.statedLength) <= size)
            throw StoreError(StoreError::Kind::Corrupted,
                             QStringLiteral("Could not read the box. The encryption cipher may be wrong or the box "
                                            "may be corrupted."),
                             dataPath());
        if (keepTail(fd, pos, size, QStringLiteral("had a damaged frame at byte %1 of %2").arg(pos).arg(size))) {
            qDebug("Recovering corrupted box.");
            if (::ftruncate(m_data.handle(), off_t(pos)) != 0)
                throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not cut the damaged box back."),
                                 dataPath(), errno);
        } else {
            m_readOnly = true;
        }
    }
    m_writeOffset = pos;
    noteFile();
}

} // namespace vorela
