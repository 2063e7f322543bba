/*
 * Keeps a library list on disk as one binary file, so that it can be shown again without a scan.
 * encode() writes a header and then account, folder, song count and songs; decode() reads the same
 * fields in the same order and refuses the whole file if anything fails to fit. read() and write()
 * add the file handling. Writes are ordered by tickets from nextTicket(): under a shared lock,
 * write() drops a ticket that a later write or forget() has overtaken.
 */
#include "state/music/stored_library.h"

#include "data/local/box.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <QtEndian>

#include <atomic>
#include <cstring>
#include <mutex>

namespace vorela::storedlibrary {

namespace {

constexpr char kMagic[8] = {'V', 'R', 'L', 'M', 'U', 'S', 'I', 'C'};
// decode() refuses any other number, so a change to the order or type of the fields needs a new
// one; otherwise old files would be read by the wrong layout.
constexpr quint32 kFormat = 1;
// Magic at offset 0, format at 8, checksum at 12; the payload starts at 16.
constexpr qsizetype kHeader = 8 + 4 + 4;

// What the writers share: the last ticket that reached the file, and the tickets at or below which a write is
// too late (the file was forgotten after it was asked for).
std::mutex g_fileLock;
// The counters live in memory and start at 0 with each run, as do the tickets; the first ticket is
// 1 and so passes both tests in write().
quint64 g_written = 0;
quint64 g_forgottenUpTo = 0;
std::atomic<quint64> g_tickets{0};

// Reader mirrors these methods one for one, so a change to how a value is laid out has to be made
// in both.
class Writer
{
public:
    void u8(quint8 v) { m_out.append(char(v)); }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_out.append(b, 4);
    }
    void i64(qint64 v)
    {
        char b[8];
        qToLittleEndian(v, b);
        m_out.append(b, 8);
    }
    void text(const QString &v)
    {
        QByteArray utf8 = v.toUtf8();
        // Never longer than a reader takes (a path is at most 4,096 bytes on this system anyway).
        if (utf8.size() > qsizetype(maxTextBytes))
            utf8.truncate(qsizetype(maxTextBytes));
        // The length counts UTF-8 bytes, not characters: "abc" takes 7 bytes, four for the length
        // and three for the text.
        u32(quint32(utf8.size()));
        m_out.append(utf8);
    }
    void optionalText(const std::optional<QString> &v)
    {
        // The leading byte keeps a missing text apart from an empty one.
        u8(v ? 1 : 0);
        if (v)
            text(*v);
    }
    QByteArray &bytes() { return m_out; }

private:
    QByteArray m_out;
};

// Reads the payload; any read past its end or over a bound marks it bad, and every later read answers zeros.
class Reader
{
public:
    // The data is not copied, so the bytes must outlive the reader.
    Reader(const char *data, qsizetype size) : m_data(data), m_size(size) {}
    bool bad() const { return m_bad; }
    bool atEnd() const { return m_at == m_size; }
    quint8 u8()
    {
        if (!take(1))
            return 0;
        // take() has already moved past the value, so it lies just behind m_at; the wider reads
        // step back 4 and 8 bytes in the same way.
        return quint8(m_data[m_at - 1]);
    }
    quint32 u32()
    {
        if (!take(4))
            return 0;
        return qFromLittleEndian<quint32>(m_data + m_at - 4);
    }
    qint64 i64()
    {
        if (!take(8))
            return 0;
        return qFromLittleEndian<qint64>(m_data + m_at - 8);
    }
    QString text()
    {
        const quint32 n = u32();
        // The length comes from the file, so it is held against the bound and the bytes left
        // before a string is made from it.
        if (n > maxTextBytes || !take(n)) {
            m_bad = true;
            return {};
        }
        return QString::fromUtf8(m_data + m_at - n, qsizetype(n));
    }
    std::optional<QString> optionalText()
    {
        const quint8 present = u8();
        if (present > 1)
            m_bad = true;
        if (present != 1)
            return std::nullopt;
        return text();
    }

private:
    bool take(qsizetype n)
    {
        // Compares with the bytes left instead of adding n to m_at, so the sum can't overflow;
        // m_at never passes m_size.
        if (m_bad || n > m_size - m_at) {
            m_bad = true;
            return false;
        }
        m_at += n;
        return true;
    }
    const char *m_data;
    qsizetype m_size;
    qsizetype m_at = 0;
    bool m_bad = false;
};

// The start every song's address has when its file lies inside `folder` (the form the scan gives addresses in).
std::optional<QString> addressPrefix(const QString &folder)
{
    if (!folder.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString inside = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(inside, QByteArrayLiteral("/")));
}

} // namespace

QString pathIn(const QString &storeFolder)
{
    return QDir(storeFolder).filePath(QStringLiteral("vorela-music-library.bin"));
}

QByteArray encode(const Snapshot &snapshot)
{
    Writer w;
    // 200 bytes a song is only an estimate that saves regrowing the array; longer songs still fit.
    w.bytes().reserve(kHeader + snapshot.songs.size() * 200);
    w.bytes().append(kMagic, 8);
    w.u32(kFormat);
    w.u32(0); // the checksum, filled in below
    w.text(snapshot.account);
    w.text(snapshot.folder);
    // decode() refuses a larger count, so songs past the bound are left out here to keep the file
    // readable.
    const qsizetype count = std::min(snapshot.songs.size(), maxSongs);
    w.u32(quint32(count));
    for (qsizetype i = 0; i < count; ++i) {
        const Song &song = snapshot.songs[i];
        w.i64(song.id);
        w.text(song.title);
        w.text(song.uri);
        w.optionalText(song.artist);
        w.optionalText(song.album);
        w.i64(song.albumId);
        w.i64(song.durationMs);
        w.i64(song.dateAdded);
        w.optionalText(song.folder);
        w.optionalText(song.artUri);
        w.u8(song.artIsThumbnail ? 1 : 0);
    }
    QByteArray &out = w.bytes();
    // Covers everything behind the header, so it can be worked out only once the last song is
    // written.
    qToLittleEndian(boxformat::checksum(out.constData() + kHeader, out.size() - kHeader), out.data() + 12);
    return out;
}

std::optional<Snapshot> decode(const QByteArray &bytes)
{
    // The size is tested first because the fixed offsets read after it need a whole header.
    if (bytes.size() < kHeader || bytes.size() > maxFileBytes || std::memcmp(bytes.constData(), kMagic, 8) != 0
        || qFromLittleEndian<quint32>(bytes.constData() + 8) != kFormat)
        return std::nullopt;
    if (qFromLittleEndian<quint32>(bytes.constData() + 12)
        != boxformat::checksum(bytes.constData() + kHeader, bytes.size() - kHeader))
        return std::nullopt;
    Reader r(bytes.constData() + kHeader, bytes.size() - kHeader);
    Snapshot snapshot;
    snapshot.account = r.text();
    snapshot.folder = r.text();
    const quint32 count = r.u32();
    const std::optional<QString> prefix = addressPrefix(snapshot.folder);
    // The count is checked before reserve(), so a wrong number can't ask for a huge allocation. A
    // folder that is not an absolute path has no prefix and fails as well.
    if (r.bad() || !prefix || count > quint32(maxSongs))
        return std::nullopt;
    snapshot.songs.reserve(qsizetype(count));
    for (quint32 i = 0; i < count && !r.bad(); ++i) {
        Song song;
        song.id = r.i64();
        song.title = r.text();
        song.uri = r.text();
        song.artist = r.optionalText();
        song.album = r.optionalText();
        song.albumId = r.i64();
        song.durationMs = r.i64();
        song.dateAdded = r.i64();
        song.folder = r.optionalText();
        song.artUri = r.optionalText();
        const quint8 thumbnail = r.u8();
        // Only files of the folder are ever played from the list; a length is never negative.
        if (thumbnail > 1 || !song.uri.startsWith(*prefix) || song.durationMs < 0)
            return std::nullopt;
        song.artIsThumbnail = thumbnail == 1;
        snapshot.songs.append(std::move(song));
    }
    // Bytes left over after the last song mean the count and the content disagree, so the file is
    // refused.
    if (r.bad() || !r.atEnd())
        return std::nullopt;
    return snapshot;
}

std::optional<Snapshot> read(const QString &path)
{
    QFile file(path);
    // A file that can't be opened, as when none has been written yet, gives no warning.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (file.size() > maxFileBytes) {
        qWarning().noquote() << QStringLiteral("Music: %1 is larger than a library list can be, not read")
                                    .arg(QDir::toNativeSeparators(path));
        return std::nullopt;
    }
    // Asks for one byte more than allowed, so a file that grew after the size test comes out too
    // large and decode() refuses it.
    std::optional<Snapshot> snapshot = decode(file.read(maxFileBytes + 1));
    if (!snapshot)
        qWarning().noquote() << QStringLiteral("Music: %1 does not read as a library list, the folder is scanned afresh")
                                    .arg(QDir::toNativeSeparators(path));
    return snapshot;
}

quint64 nextTicket()
{
    return ++g_tickets;
}

bool write(const QString &path, const Snapshot &snapshot, quint64 ticket)
{
    // Encoded before the lock is taken, so other writers wait only for the file work.
    const QByteArray bytes = encode(snapshot);
    const std::lock_guard lock(g_fileLock);
    // If ticket 5 gets the lock before ticket 4, g_written is 5 and the older list is dropped,
    // with false but no warning.
    if (ticket <= g_written || ticket <= g_forgottenUpTo)
        return false;
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure on the
    // way leaves the previous list intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << QStringLiteral("Music: the library list cannot be kept in %1 (%2)")
                                    .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner); // before any byte is in it
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning().noquote() << QStringLiteral("Music: the library list cannot be kept in %1 (%2)")
                                    .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    // Set only after the commit, so a failed write doesn't shut out an older ticket still waiting.
    g_written = ticket;
    return true;
}

void forget(const QString &path)
{
    const std::lock_guard lock(g_fileLock);
    // Voids every ticket handed out so far: after ticket 7, a late write with 7 is refused and one
    // with 8 goes through. A write already under way holds the lock, so the removal comes after
    // it.
    g_forgottenUpTo = g_tickets.load();
    // remove() also fails when there is no file, which is the state wanted here, so only a file
    // still present is reported.
    if (!QFile::remove(path) && QFile::exists(path))
        qWarning().noquote() << QStringLiteral("Music: the library list %1 cannot be deleted")
                                    .arg(QDir::toNativeSeparators(path));
}

} // namespace vorela::storedlibrary
