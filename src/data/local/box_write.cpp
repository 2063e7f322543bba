// Writes: put, putAll, the frame putFrame writes on a worker, remove and clear; each appended to the data file,
// and taken back from the index when the write fails.
#include "data/local/box.h"
#include "data/local/box_parts.h"
#include "data/local/box_reader.h"
#include "data/local/box_workers.h"

#include <QDebug>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace vorela {

using namespace boxparts;

namespace {

quint32 frameChecksum(const QByteArray &frame)
{
    return readU32(frame.constData() + frame.size() - 4);
}

// Whether `value` would be stored as `stored` is, decided on the values: the same kinds holding the same values,
// maps with the same keys in the same order. Integers of either sign are one kind, as in the file; a float never
// equals an integer (the file keeps them apart), and floats compare bit for bit, as they are written. Equal here
// means encoded alike (or, for a value decoded from an older frame, reading back alike).
bool sameStoredValue(const Json &value, const Json &stored)
{
    using T = Json::value_t;
    const T a = value.type(), b = stored.type();
    const bool aInt = a == T::number_integer || a == T::number_unsigned;
    const bool bInt = b == T::number_integer || b == T::number_unsigned;
    if (aInt || bInt) {
        if (!aInt || !bInt)
            return false;
        if (a == b)
            return a == T::number_integer ? value.get<qint64>() == stored.get<qint64>()
                                          : value.get<quint64>() == stored.get<quint64>();
        const qint64 i = a == T::number_integer ? value.get<qint64>() : stored.get<qint64>();
        const quint64 u = a == T::number_unsigned ? value.get<quint64>() : stored.get<quint64>();
        return i >= 0 && quint64(i) == u;
    }
    if (a != b)
        return false;
    switch (a) {
    case T::null:
        return true;
    case T::boolean:
        return value.get<bool>() == stored.get<bool>();
    case T::number_float: {
        const double x = value.get<double>(), y = stored.get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case T::string:
        return value.get_ref<const std::string &>() == stored.get_ref<const std::string &>();
    case T::binary:
        return value.get_binary() == stored.get_binary();
    case T::array: {
        if (value.size() != stored.size())
            return false;
        for (size_t i = 0; i < value.size(); ++i)
            if (!sameStoredValue(value[i], stored[i]))
                return false;
        return true;
    }
    case T::object: {
        if (value.size() != stored.size())
            return false;
        for (auto x = value.begin(), y = stored.begin(); x != value.end(); ++x, ++y)
            if (x.key() != y.key() || !sameStoredValue(x.value(), y.value()))
                return false;
        return true;
    }
    default:
        return false; // discarded
    }
}

// Drops whatever part of a failed write reached the file from `offset` on. Should the cut fail too, the first
// frame's length is spoiled in place (no new space needed), so that the next open cuts the tail instead of
// reading it.
void takeBackWrite(int fd, qint64 offset, const QString &box)
{
    if (::ftruncate(fd, off_t(offset)) == 0)
        return;
    static constexpr char zero[4] = {0, 0, 0, 0};
    const qint64 saved = g_spaceLeft.exchange(-1);
    const bool spoiled = ::pwrite(fd, zero, 4, off_t(offset)) == 4;
    g_spaceLeft.store(saved);
    if (!spoiled)
        qWarning().noquote() << "Box" << box << "could not take back a failed write at byte" << offset;
}

} // namespace

void Box::appendFrames(const QByteArray &frames)
{
    if (!m_data.isOpen())
        throw StoreError(StoreError::Kind::Io, QStringLiteral("The box file is not open."), dataPath());
    refuseWhileReadOnly();
    const int fd = m_data.handle();
    const int error = writeAt(fd, frames.constData(), frames.size(), m_writeOffset);
    if (error != 0) {
        takeBackWrite(fd, m_writeOffset, m_name);
        noteFile(); // the box's own change: not one made behind it
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not write the box file: ") + systemText(error),
                         dataPath(), error);
    }
    m_writeOffset += frames.size();
    ++m_changes;
    noteOwnWrite(m_writeOffset);
}

void Box::put(const QString &key, const Json &value)
{
    putEncoded(key, value, boxformat::encodeFrame(key, &value)); // refuses before anything changes
}

void Box::putEncoded(const QString &key, Json value, const QByteArray &frame)
{
    putFrameWith(key, std::move(value), frame);
}

namespace {
// Freeing a built value of megabytes (a long list of maps) takes milliseconds: one that large is freed on a
// worker, as nothing else refers to it once it left the index.
constexpr quint32 kFreeElsewhereFrom = 256 * 1024;
void freeValue(std::optional<Json> &value, quint32 frameLength)
{
    if (!value || frameLength < kFreeElsewhereFrom)
        return;
    auto held = std::make_shared<Json>(std::move(*value));
    value.reset();
    QThreadPool::globalInstance()->start([held]() mutable { held.reset(); });
}
} // namespace

void Box::putFrame(const QString &key, const QByteArray &frame)
{
    // The frame before this one was written without a compaction after it: one due now runs (or starts) here.
    const bool previous = m_inFlight != nullptr;
    settleWrite();
    if (previous)
        compactAfterWrite();
    refuseWhileReadOnly();
    ensureFile();
    if (!m_data.isOpen())
        throw StoreError(StoreError::Kind::Io, QStringLiteral("The box file is not open."), dataPath());
    auto write = std::make_unique<InFlight>();
    write->fd = ::fcntl(m_data.handle(), F_DUPFD_CLOEXEC, 0);
    if (write->fd < 0) {
        putFrameWith(key, std::nullopt, frame); // written here, then
        return;
    }
    write->frame = frame;
    write->offset = m_writeOffset;
    write->expected = m_file; // checked against the path by ensureFile() above
    write->key = key;
    write->wasRemoved = m_removed.count(key) > 0;
    IndexKey k{false, 0, key};
    Entry entry{std::nullopt, m_writeOffset, quint32(frame.size()), frameChecksum(frame), valueStart(frame.constData())};
    auto it = m_index.find(k);
    if (it != m_index.end()) {
        write->previous = std::move(it->second);
        it->second = std::move(entry);
        ++m_superseded;
    } else {
        m_index.emplace(k, std::move(entry));
    }
    m_writeOffset += frame.size();
    ++m_changes;
    m_removed.erase(key);
    InFlight *work = write.get();
    write->thread = std::thread([work] {
        // The file as the worker finds it, and as its write leaves it: what settleWrite() takes for the box's own.
        work->before = identityOf(work->fd);
        work->error = writeAt(work->fd, work->frame.constData(), work->frame.size(), work->offset);
        work->after = identityOf(work->fd);
    });
    m_inFlight = std::move(write);
}

void Box::settleWriteOf(const QString &key) const
{
    // Only the key in flight has a frame not yet (or not wholly) in the file; every other one reads as it is.
    if (m_inFlight && m_inFlight->key == key)
        settleWrite();
}

void Box::settleWrite() const
{
    if (!m_inFlight)
        return;
    auto *self = const_cast<Box *>(this);
    std::unique_ptr<InFlight> write = std::move(self->m_inFlight);
    write->thread.join();
    ::close(write->fd);
    // The write is the box's own only when the worker found the file as the box left it and its write left it
    // exactly one frame longer, on the same file. Anything else is another program's change as well, never taken
    // for the box's: the next write checks the file whole and goes the reopen way.
    const bool foundAsLeft = sameIdentity(write->before, write->expected);
    if (write->error == 0) {
        const FileIdentity &after = write->after;
        const bool own = foundAsLeft && after.size == write->offset + write->frame.size()
                         && after.device == write->expected.device && after.inode == write->expected.inode;
        if (own)
            self->m_file = after;
        // A change made after the write, before this settling, shows against the identity the write left.
        if (!own || !fileAsNoted()) {
            self->m_fileSuspect = true;
            // The frame may be gone from the file now: its value is kept in memory, so that the reopen writes
            // it again like any other record the new file lacks.
            auto it = self->m_index.find(IndexKey{false, 0, write->key});
            if (it != self->m_index.end() && !it->second.value) {
                try {
                    const char *frame = write->frame.constData();
                    Reader r(frame + it->second.valueAt, write->frame.size() - 4 - it->second.valueAt);
                    it->second.value = r.value(0);
                } catch (const StoreError &) {
                }
            }
            qWarning().noquote() << "Box" << m_name << "- its file changed around the write of" << write->key
                                 << "; the next write checks it whole";
        }
        if (write->previous)
            freeValue(write->previous->value, write->previous->length);
        return;
    }
    // Taken back as appendFrames takes back a failed write, the key's frame before restored. In a file changed
    // under the write the cut could destroy the other program's bytes: it is left to the reopen instead.
    if (foundAsLeft)
        takeBackWrite(m_data.handle(), write->offset, m_name);
    else
        self->m_fileSuspect = true;
    self->m_writeOffset = write->offset;
    auto it = self->m_index.find(IndexKey{false, 0, write->key});
    if (write->previous) {
        it->second = std::move(*write->previous);
        --self->m_superseded;
    } else {
        self->m_index.erase(it);
    }
    if (write->wasRemoved)
        self->m_removed.insert(write->key);
    if (foundAsLeft)
        self->noteOwnWrite(write->offset);
    qWarning().noquote() << "Box" << m_name << "could not write" << write->key << "(" << systemText(write->error)
                         << "); it keeps the value before";
}

void Box::putFrameWith(const QString &key, std::optional<Json> value, const QByteArray &frame)
{
    settleWrite();
    refuseWhileReadOnly();
    ensureFile();
    IndexKey k{false, 0, key};
    auto it = m_index.find(k);
    std::optional<Entry> previous;
    const qint64 offset = m_writeOffset;
    const quint32 checksum = frameChecksum(frame);
    if (it != m_index.end()) {
        previous = std::move(it->second);
        it->second = Entry{std::move(value), offset, quint32(frame.size()), checksum, valueStart(frame.constData())};
        ++m_superseded;
    } else {
        it = m_index.emplace(k, Entry{std::move(value), offset, quint32(frame.size()), checksum, valueStart(frame.constData())})
                 .first;
    }
    try {
        appendFrames(frame);
    } catch (...) {
        if (previous) {
            it->second = std::move(*previous);
            --m_superseded;
        } else {
            m_index.erase(it);
        }
        throw;
    }
    if (previous)
        freeValue(previous->value, previous->length);
    m_removed.erase(key);
    compactAfterWrite();
}

bool Box::sameFrame(const Entry &entry, const char *frame, qsizetype length, QByteArray &scratch) const
{
    if (qsizetype(entry.length) != length || entry.checksum != readU32(frame + length - 4))
        return false;
    // Read the frame back (from the page cache, as a rule). One that cannot be read is a mismatch.
    if (!m_data.isOpen())
        return false;
    scratch.resize(length);
    const qint64 n = readAt(m_data.handle(), scratch.data(), length, entry.offset);
    return n == qint64(length) && std::memcmp(scratch.constData(), frame, size_t(length)) == 0;
}

bool Box::holdsValue(const Entry &entry, const QString &key, const Json &value, QByteArray &scratch) const
{
    if (entry.unreadable)
        return false;
    if (entry.value)
        return sameStoredValue(value, *entry.value);
    scratch.clear();
    try {
        boxformat::appendFrame(scratch, key, &value);
    } catch (const StoreError &) {
        return false; // a value the store refuses is not what it holds
    }
    QByteArray stored;
    return sameFrame(entry, scratch.constData(), scratch.size(), stored);
}

bool Box::holds(const QString &key, const Json &value) const
{
    settleWriteOf(key);
    const auto it = m_index.find(IndexKey{false, 0, key});
    if (it == m_index.end())
        return false;
    QByteArray scratch;
    return holdsValue(it->second, key, value, scratch);
}

size_t Box::putAll(std::vector<KeyValue> &values, const std::function<void(size_t, const StoreError &)> &refused)
{
    settleWrite();
    struct Change
    {
        std::map<IndexKey, Entry>::iterator it;
        std::optional<Entry> previous; // none: the key was new
    };
    refuseWhileReadOnly();
    ensureFile();
    std::vector<Change> changes;
    changes.reserve(values.size());
    // Every frame is encoded in place at the end of the one buffer that is written.
    QByteArray frames;
    constexpr size_t kSampled = 16;
    // The stored frames of the keys that are only in the file (a box opened since they were written) are read
    // back kBatch keys at a time, a run of neighbouring frames per call, to tell an unchanged value without a
    // read per key: `stored[i - from]` is where the stored frame of values[i] starts in `batch.bytes`, or -1.
    Batch batch;
    std::vector<qsizetype> stored;
    size_t from = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i % kBatch == 0) {
            from = i;
            batch.entries.clear();
            stored.assign(std::min(kBatch, values.size() - i), -1);
            std::vector<size_t> asked;
            for (size_t j = i; j < i + stored.size(); ++j) {
                const auto found = m_index.find(IndexKey{false, 0, values[j].key});
                if (found != m_index.end() && !found->second.value && !found->second.unreadable) {
                    batch.entries.push_back(&*found);
                    asked.push_back(j - i);
                }
            }
            readBatch(batch);
            for (size_t b = 0; b < asked.size(); ++b) {
                if (batch.at[b] >= 0)
                    stored[asked[b]] = batch.at[b] - batch.entries[b]->second.valueAt;
            }
        }
        // Room for the whole batch at once, guessed from the frames so far, rather than growing (and copying) the
        // buffer step by step: a sync answer's batch runs to megabytes.
        if (i == kSampled && values.size() > 2 * kSampled && !frames.isEmpty())
            frames.reserve(qsizetype(double(frames.size()) / kSampled * double(values.size()) * 1.25) + 4096);
        KeyValue &each = values[i];
        IndexKey k{false, 0, each.key};
        auto it = m_index.lower_bound(k);
        const bool present = it != m_index.end() && !(k < it->first);
        // A key given earlier in this batch compares with that earlier value, which is what it then holds.
        if (present && it->second.value && sameStoredValue(each.value, *it->second.value))
            continue;
        const qsizetype at = frames.size();
        try {
            boxformat::appendFrame(frames, each.key, &each.value);
        } catch (const StoreError &e) {
            if (e.kind() != StoreError::Kind::Refused)
                throw;
            if (refused)
                refused(i, e);
            continue;
        }
        const qsizetype length = frames.size() - at;
        // The stored frame read back above is still the entry's as long as no value was put for the key since;
        // one that did not read back counts as changed.
        const bool unchanged = present && !it->second.value && !it->second.unreadable && stored[i - from] >= 0
            && qsizetype(it->second.length) == length
            && std::memcmp(batch.bytes.constData() + stored[i - from], frames.constData() + at, size_t(length)) == 0;
        if (unchanged) {
            frames.truncate(at);
            continue;
        }
        Entry entry{std::move(each.value), m_writeOffset + at, quint32(length),
                    readU32(frames.constData() + at + length - 4), valueStart(frames.constData() + at)};
        if (present) {
            changes.push_back({it, std::move(it->second)});
            it->second = std::move(entry);
            ++m_superseded;
        } else {
            it = m_index.emplace_hint(it, std::move(k), std::move(entry));
            changes.push_back({it, std::nullopt});
        }
    }
    if (changes.empty())
        return 0;
    try {
        appendFrames(frames);
    } catch (...) {
        // Undone newest first, so a key given twice gets its first state back.
        for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
            if (change->previous) {
                change->it->second = std::move(*change->previous);
                --m_superseded;
            } else {
                m_index.erase(change->it);
            }
        }
        throw;
    }
    if (!m_removed.empty())
        for (const Change &change : changes)
            m_removed.erase(change.it->first.text);
    compactAfterWrite();
    return changes.size();
}

void Box::remove(const QStringList &keys)
{
    settleWrite();
    if (std::none_of(keys.begin(), keys.end(), [&](const QString &key) { return contains(key); }))
        return;
    refuseWhileReadOnly();
    ensureFile();
    QByteArray frames;
    std::vector<std::pair<IndexKey, Entry>> removed;
    for (const QString &key : keys) {
        auto it = m_index.find(IndexKey{false, 0, key});
        if (it == m_index.end())
            continue;
        frames.append(boxformat::encodeFrame(key, nullptr));
        removed.emplace_back(it->first, std::move(it->second));
        m_index.erase(it);
        ++m_superseded;
    }
    if (removed.empty())
        return;
    try {
        appendFrames(frames);
    } catch (...) {
        for (auto &[k, e] : removed) {
            m_index.emplace(std::move(k), std::move(e));
            --m_superseded;
        }
        throw;
    }
    for (const auto &[k, e] : removed)
        m_removed.insert(k.text);
    compactAfterWrite();
}

void Box::clear()
{
    settleWrite();
    refuseWhileReadOnly();
    dropBackground(); // its copy is of what is cleared now
    ensureFile(); // the file now at the path is the one emptied
    if (!m_data.isOpen() || ::ftruncate(m_data.handle(), 0) != 0)
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not clear the box file."), dataPath(), errno);
    m_writeOffset = 0;
    ++m_changes;
    m_index.clear();
    m_removed.clear();
    m_cleared = true;
    m_superseded = 0;
    m_compactionPending = false;
    noteFile();
}

void Box::flush()
{
    // Writes are unbuffered; there is nothing held back to flush.
}

} // namespace vorela
