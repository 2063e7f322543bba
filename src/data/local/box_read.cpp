// Reads: a record's frame read back from the data file and checked against its CRC-32, the batches forEach
// reads in file order, and the lookups.
#include "data/local/box.h"
#include "data/local/box_parts.h"
#include "data/local/box_reader.h"

#include <QDebug>

#include <algorithm>
#include <cerrno>

namespace vorela {

using namespace boxparts;

void Box::warnUnread(const Entry &entry, bool readFailed) const
{
    qWarning().noquote() << "Box" << m_name << "could not read back the frame at byte" << entry.offset
                         << (readFailed ? systemText(errno) : QStringLiteral("(it changed on disk)"))
                         << "- the record reads as unreadable";
    // The next write checks the file whole before it appends anything.
    m_fileSuspect = true;
}

bool Box::frameMatches(const Entry &entry, const char *frame)
{
    // The CRC over the bytes read, not only the stored field: a value changed in place keeps both fields.
    return entry.length >= 8 && readU32(frame) == entry.length && readU32(frame + entry.length - 4) == entry.checksum
           && crc(frame, qsizetype(entry.length) - 4) == entry.checksum;
}

bool Box::readFrame(const Entry &entry, QByteArray &out) const
{
    if (entry.unreadable || entry.length < 8)
        return false;
    out.resize(qsizetype(entry.length));
    const qint64 n = m_data.isOpen() ? readAt(m_data.handle(), out.data(), entry.length, entry.offset) : -1;
    if (n == qint64(entry.length) && frameMatches(entry, out.constData()))
        return true;
    warnUnread(entry, n < 0);
    return false;
}

std::optional<Json> Box::decoded(const Entry &entry) const
{
    QByteArray frame;
    if (!readFrame(entry, frame))
        return std::nullopt;
    // Checked at open, so this cannot fail; stay safe all the same.
    try {
        Reader r(frame.constData() + entry.valueAt, qsizetype(entry.length) - 4 - entry.valueAt);
        return r.value(0);
    } catch (const StoreError &) {
        warnUnread(entry, false);
        return std::nullopt;
    }
}

void Box::readBatch(Batch &batch) const
{
    const size_t n = batch.entries.size();
    batch.at.assign(n, -1);
    // The frames still in the file, in file order, so that neighbours are read in one call.
    std::vector<size_t> order;
    order.reserve(n);
    qsizetype total = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!batch.entries[i]->second.value && !batch.entries[i]->second.unreadable) {
            order.push_back(i);
            total += qsizetype(batch.entries[i]->second.length);
        }
    }
    if (order.empty())
        return;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return batch.entries[a]->second.offset < batch.entries[b]->second.offset;
    });
    batch.bytes.resize(total);
    std::vector<qsizetype> frameAt(n, -1);
    const int fd = m_data.isOpen() ? m_data.handle() : -1;
    qsizetype filled = 0;
    for (size_t k = 0; k < order.size();) {
        // A run of frames that follow each other in the file.
        const Entry &first = batch.entries[order[k]]->second;
        qint64 end = first.offset + first.length;
        size_t last = k + 1;
        while (last < order.size() && batch.entries[order[last]]->second.offset == end) {
            end += batch.entries[order[last]]->second.length;
            ++last;
        }
        const qint64 length = end - first.offset;
        const qint64 got = fd >= 0 ? readAt(fd, batch.bytes.data() + filled, length, first.offset) : -1;
        for (size_t j = k; j < last; ++j) {
            const Entry &entry = batch.entries[order[j]]->second;
            const qsizetype at = filled + qsizetype(entry.offset - first.offset);
            if (got >= 0 && at + qsizetype(entry.length) <= filled + got
                && frameMatches(entry, batch.bytes.constData() + at)) {
                frameAt[order[j]] = at;
            } else {
                warnUnread(entry, got < 0);
            }
        }
        filled += qsizetype(length);
        k = last;
    }
    for (size_t i = 0; i < n; ++i)
        batch.at[i] = frameAt[i] < 0 ? -1 : frameAt[i] + batch.entries[i]->second.valueAt;
}

std::optional<Json> Box::decodedFrom(const Batch &batch, size_t i) const
{
    const Entry &entry = batch.entries[i]->second;
    if (batch.at[i] < 0)
        return std::nullopt;
    try {
        Reader r(batch.bytes.constData() + batch.at[i], qsizetype(entry.length) - 4 - entry.valueAt);
        return r.value(0);
    } catch (const StoreError &) {
        warnUnread(entry, false);
        return std::nullopt;
    }
}

const Json *Box::valueOf(const Entry &entry) const
{
    if (entry.unreadable)
        return nullptr;
    if (!entry.value) {
        // A frame that does not read back is unreadable this time and is read again when next asked for.
        std::optional<Json> value = decoded(entry);
        if (!value)
            return nullptr;
        entry.value = std::move(value);
    }
    return &*entry.value;
}

const Json *Box::find(const QString &key) const
{
    settleWriteOf(key);
    auto it = m_index.find(IndexKey{false, 0, key});
    return it == m_index.end() ? nullptr : valueOf(it->second);
}

std::function<Json()> Box::findLater(const QString &key) const
{
    settleWriteOf(key);
    const auto it = m_index.find(IndexKey{false, 0, key});
    if (it == m_index.end() || it->second.unreadable)
        return [] { return Json(); };
    const Entry &entry = it->second;
    if (entry.value)
        return [value = *entry.value] { return value; };
    QByteArray frame;
    if (!readFrame(entry, frame))
        return [] { return Json(); };
    // The checksum matched and the frame decoded when the box was opened: the build below cannot fail but for
    // memory, and stays safe all the same.
    return [frame = std::move(frame), at = qsizetype(entry.valueAt), name = m_name, key] {
        try {
            Reader r(frame.constData() + at, frame.size() - 4 - at);
            return r.value(0);
        } catch (const StoreError &) {
            qWarning().noquote() << "Box" << name << "could not build the value of" << key << "- it reads as absent";
            return Json();
        }
    };
}

bool Box::unreadable(const QString &key) const
{
    settleWriteOf(key);
    auto it = m_index.find(IndexKey{false, 0, key});
    return it != m_index.end() && valueOf(it->second) == nullptr;
}

bool Box::contains(const QString &key) const
{
    return m_index.find(IndexKey{false, 0, key}) != m_index.end();
}

QStringList Box::keys() const
{
    QStringList out;
    out.reserve(qsizetype(m_index.size()));
    for (const auto &[key, entry] : m_index)
        out.append(key.isInt ? QString::number(key.number) : key.text);
    return out;
}

} // namespace vorela
