// The change watch: the data file's identity as the box's own last change left it, and the reopen that takes in
// a file changed or replaced behind the box, writing again what the new file lacks.
#include "data/local/box.h"
#include "data/local/box_parts.h"
#include "data/local/box_reader.h"

#include <QDebug>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorela {

using namespace boxparts;

Box::FileIdentity Box::identityOf(int fd)
{
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return FileIdentity{}; // unknown: the next write checks the file whole
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                        qint64(info.st_ctim.tv_sec), qint64(info.st_ctim.tv_nsec)};
}

bool Box::sameIdentity(const FileIdentity &a, const FileIdentity &b)
{
    return a.size >= 0 && a.device == b.device && a.inode == b.inode && a.size == b.size
           && a.changedSec == b.changedSec && a.changedNsec == b.changedNsec;
}

void Box::noteFile()
{
    m_file = identityOf(m_data.isOpen() ? m_data.handle() : -1);
}

void Box::noteOwnWrite(qint64 expectedSize)
{
    noteFile();
    if (m_file.size != expectedSize)
        m_fileSuspect = true; // another program changed the file around the write
}

bool Box::fileAsNoted() const
{
    struct stat info;
    if (m_file.size < 0 || !m_data.isOpen() || ::stat(QFile::encodeName(dataPath()).constData(), &info) != 0)
        return false;
    // The change time moves with every write to the file, its own included, and no program can set it back:
    // a file changed in place at the same length differs there.
    return quint64(info.st_dev) == m_file.device && quint64(info.st_ino) == m_file.inode
           && qint64(info.st_size) == m_file.size && qint64(info.st_ctim.tv_sec) == m_file.changedSec
           && qint64(info.st_ctim.tv_nsec) == m_file.changedNsec;
}

void Box::ensureFile()
{
    if (!m_fileSuspect && fileAsNoted())
        return;
    reopenChanged();
}

void Box::reopenChanged()
{
    dropBackground(); // its copy is of the file the box held until now
    const QString path = dataPath();
    const QByteArray encoded = QFile::encodeName(path);
    // What is at the path now; an empty file when it is gone.
    int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not open the box file again."), path, errno);
    struct Closer
    {
        int &fd;
        ~Closer()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } closer{fd};
    struct stat info;
    if (::fstat(fd, &info) != 0)
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not read the box file."), path, errno);
    const qint64 size = info.st_size;

    // The new file by the open's rules: frames up to the first bad one, a decoding failure or a damaged first
    // frame makes the whole file go aside.
    Index found;
    int superseded = 0;
    ScanEnd end;
    QString refusal;
    try {
        end = scan(fd, size, found, superseded);
        if (end.bad && end.pos == 0 && size >= 4 && qint64(end.statedLength) <= size)
            refusal = QStringLiteral("its first frame is damaged");
    } catch (const StoreError &e) {
        if (e.kind() != StoreError::Kind::Decode)
            throw;
        refusal = e.message();
    }
    if (!refusal.isEmpty()) {
        found.clear();
        superseded = 0;
    }
    const qint64 base = refusal.isEmpty() ? end.pos : 0;

    // Every record the box holds that the new file lacks or holds with another value is written again, from
    // memory or from the old file (read before anything is cut: it may be the same file).
    struct Plan
    {
        Entry *entry;
        Entry *inFile;      // the new file's frame of the key, if any
        qsizetype at = -1;  // in `frames` of a frame written again; -1: none
        bool fromFile = false;
    };
    std::vector<Plan> plans;
    plans.reserve(m_index.size());
    QByteArray frames;
    const int oldFd = m_data.isOpen() ? m_data.handle() : -1;
    int lost = 0, rewritten = 0, deleted = 0, adopted = 0;
    for (auto &[key, entry] : m_index) {
        auto f = found.find(key);
        Plan plan{&entry, f == found.end() ? nullptr : &f->second};
        if (entry.unreadable
            || (plan.inFile && entry.length == plan.inFile->length && entry.checksum == plan.inFile->checksum)) {
            plans.push_back(plan);
            continue;
        }
        const qsizetype at = frames.size();
        bool have = false;
        if (entry.value && !key.isInt) {
            try {
                boxformat::appendFrame(frames, key.text, &*entry.value);
                have = true;
            } catch (const StoreError &) {
            }
        } else if (oldFd >= 0 && entry.length >= 8) {
            frames.resize(at + qsizetype(entry.length));
            have = readAt(oldFd, frames.data() + at, entry.length, entry.offset) == qint64(entry.length)
                   && frameMatches(entry, frames.constData() + at);
            if (!have)
                frames.truncate(at);
            plan.fromFile = have;
        }
        if (have) {
            plan.at = at;
            ++rewritten;
            if (plan.inFile)
                ++superseded;
        } else {
            ++lost;
        }
        plans.push_back(plan);
    }
    // Keys of the new file that the box does not hold: deleted here since the open (deleted again), or another
    // program's records (kept).
    std::vector<Index::iterator> foreign;
    for (auto f = found.begin(); f != found.end(); ++f) {
        if (m_index.count(f->first))
            continue;
        if (!f->first.isInt && (m_cleared || m_removed.count(f->first.text))) {
            boxformat::appendFrame(frames, f->first.text, nullptr);
            ++deleted;
            ++superseded;
        } else {
            foreign.push_back(f);
            ++adopted;
        }
    }

    // Now the file: put a file that does not open aside whole, or keep a damaged tail aside and cut it.
    if (!refusal.isEmpty()) {
        const QString aside = path + damagedSuffix();
        if (::rename(encoded.constData(), QFile::encodeName(aside).constData()) != 0)
            throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not move the changed box file aside."), path,
                             errno);
        qWarning().noquote() << "Box" << m_name << "- the file put in its place does not open (" << refusal
                             << "); it was kept at" << aside;
        ::close(fd);
        fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not create the box file."), path, errno);
        syncFolder(m_folder);
    } else if (end.bad) {
        if (!keepTail(fd, end.pos, size,
                      QStringLiteral("changed behind it, with a damaged frame at byte %1 of %2").arg(end.pos).arg(size)))
            throw StoreError(StoreError::Kind::Io,
                             QStringLiteral("The box file changed and its damaged tail could not be kept aside."), path,
                             ENOSPC);
        if (::ftruncate(fd, off_t(end.pos)) != 0)
            throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not cut the damaged box back."), path, errno);
    }
    if (const int error = writeAt(fd, frames.constData(), frames.size(), base)) {
        [[maybe_unused]] const int cut = ::ftruncate(fd, off_t(base));
        // The old file may be the one just cut: what was read from it is kept in memory for the next try.
        for (const Plan &plan : plans) {
            if (!plan.fromFile)
                continue;
            try {
                Reader r(frames.constData() + plan.at + plan.entry->valueAt,
                         qsizetype(plan.entry->length) - 4 - plan.entry->valueAt);
                plan.entry->value = r.value(0);
            } catch (const StoreError &) {
            }
        }
        m_fileSuspect = true;
        throw StoreError(StoreError::Kind::Io,
                         QStringLiteral("Could not write the box file again after it changed: ") + systemText(error),
                         path, error);
    }

    // Written: the box now holds the new file.
    for (const Plan &plan : plans) {
        Entry &entry = *plan.entry;
        if (plan.at >= 0) {
            const char *frame = frames.constData() + plan.at;
            entry.offset = base + plan.at;
            entry.length = readU32(frame);
            entry.checksum = readU32(frame + entry.length - 4);
            entry.valueAt = valueStart(frame);
        } else if (!entry.unreadable && plan.inFile
                   && entry.length == plan.inFile->length && entry.checksum == plan.inFile->checksum) {
            entry.offset = plan.inFile->offset;
            entry.valueAt = plan.inFile->valueAt;
        } else {
            // Destroyed by the other program (or unreadable before): never answered with another value. A frame
            // the file holds for it stays there, untouched.
            entry.unreadable = true;
            entry.value.reset();
            entry.offset = plan.inFile ? plan.inFile->offset : 0;
            entry.length = plan.inFile ? plan.inFile->length : 0;
            entry.checksum = plan.inFile ? plan.inFile->checksum : 0;
            entry.valueAt = plan.inFile ? plan.inFile->valueAt : 0;
        }
    }
    for (auto f : foreign)
        m_index.emplace(f->first, std::move(f->second));
    m_data.close();
    m_data.setFileName(path);
    if (!m_data.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        const int error = errno;
        m_fileSuspect = true;
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not open the box file again."), path, error);
    }
    fd = -1; // the QFile owns it now
    m_writeOffset = base + frames.size();
    m_superseded = superseded;
    m_fileSuspect = false;
    m_readOnly = false;
    ++m_changes;
    noteFile();
    qWarning().noquote() << "Box" << m_name << "- its file changed behind it; reopened:" << rewritten
                         << "records written again," << deleted << "deleted again," << adopted
                         << "found in the new file kept," << lost << "lost to the change (unreadable)";
}

} // namespace vorela
