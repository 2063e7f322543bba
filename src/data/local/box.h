#pragma once

// One box of the local store: a persistent map from text keys to JSON-like values, kept in an append-only log
// of checksummed frames with an in-memory index of the latest frame of every key.
//
// Frame: u32 length (whole frame) | key | typed value (absent in a deletion frame) | u32 CRC-32 of all before it.
// Integers are little-endian. Key: 0 + u32, or 1 + u8 byte count + UTF-8. Value: one type byte, then a payload
// (0 null, 1 integer as float64, 2 float64, 3 bool, 4 text, 5-10 lists, 11 map).

#include "core/errors.h"
#include "core/json.h"

#include <QFile>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace vorela {

class StoreError : public Error
{
public:
    enum class Kind {
        Io,        // the file system refused (folder, open, write, rename)
        Locked,    // another process holds the box's lock
        Corrupted, // the first frame is damaged while its stated length fits the file
        Decode,    // a frame whose checksum matches does not decode
        Refused,   // a write the reader would not accept, refused before anything was written
        Usage,     // an operation the store does not allow in its current state
    };
    // `systemError`: the errno of the refusing call, where there was one (ENOSPC tells a full disk apart).
    StoreError(Kind kind, const QString &message, const QString &path = {}, int systemError = 0)
        : Error(path.isEmpty() ? message : message + QStringLiteral(" (") + path + QLatin1Char(')')),
          m_kind(kind), m_path(path), m_systemError(systemError)
    {
    }
    Kind kind() const noexcept { return m_kind; }
    const QString &path() const noexcept { return m_path; }
    int systemError() const noexcept { return m_systemError; }
    bool diskFull() const noexcept;
    // The failure as the user is told it (Persian); message() keeps the developer's English for the console.
    QString userText() const override;

private:
    Kind m_kind;
    QString m_path;
    int m_systemError = 0;
};

namespace boxformat {
inline constexpr const char *dataExtension = ".vbox";
inline constexpr const char *compactionExtension = ".vboxc";
inline constexpr const char *lockExtension = ".lock";
inline constexpr int maxNesting = 64;
inline constexpr int compactionMinSuperseded = 60;
inline constexpr double compactionMinShare = 0.15;
// A box of a few large values (meta with the music queue) rarely supersedes 60 frames, yet each superseded frame
// may be megabytes: compaction is also due once the superseded bytes pass both the live bytes and this.
inline constexpr qint64 compactionMinSupersededBytes = 8 * 1024 * 1024;

// Encodes one frame (a deletion frame when value is nullptr). Throws StoreError(Refused) for what a reader would
// refuse: a key over 255 bytes, text that is not UTF-8, an integer beyond the 64-bit range, nesting over the limit.
QByteArray encodeFrame(const QString &key, const Json *value);
// The standard CRC-32 of `length` bytes (reflected 0xEDB88320, as zlib's crc32()), as the box computes it for
// every frame it writes and reads.
quint32 checksum(const char *data, qsizetype length);
// Whether the store keeps `text` as a text: strict UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF); encodeFrame refuses any other.
bool isStorableText(std::string_view text);
// The same frame appended to `out`; on a refusal `out` is left as it was.
void appendFrame(QByteArray &out, const QString &key, const Json *value);

} // namespace boxformat

class Box
{
public:
    // Opens (creating when missing) the box `name` in `folder`: takes the lock, recovers from an interrupted
    // compaction or a damaged tail, and reads the index. Throws StoreError.
    static std::unique_ptr<Box> open(const QString &folder, const QString &name);
    // Renames the box's data file aside to "<data file>.damaged-<ms>" so that the next open starts it empty.
    // Answers the new path. Nothing is deleted.
    static QString moveAside(const QString &folder, const QString &name);

    ~Box(); // closes the files and deletes the lock file
    Box(const Box &) = delete;
    Box &operator=(const Box &) = delete;

    const QString &name() const { return m_name; }
    QString dataPath() const;
    QString compactionPath() const;
    QString lockPath() const;

    // Reads, served from memory or read back from the data file (each frame read back is checked against its
    // CRC-32 over the bytes read). find() answers nullptr when the key is absent and also when its frame no longer
    // reads back (another program changed the file): such a key is unreadable(), never answered with another value
    // or a null; one console line tells it.
    const Json *find(const QString &key) const;
    bool unreadable(const QString &key) const;
    // find() in two halves, for a value large enough that building it would hold this thread: the frame is read
    // back and checked here, and the answer builds the value on any thread (a value already built is copied
    // here instead). An absent key, or a frame that no longer reads back, builds a null.
    std::function<Json()> findLater(const QString &key) const;
    bool contains(const QString &key) const; // present in the index, readable or not
    qsizetype size() const { return qsizetype(m_index.size()); }
    QStringList keys() const;                                  // integer keys first, then texts in UTF-16 order
    // A value not built yet is built for the visit alone, not kept: a pass over every record (a planner load)
    // then holds one built value at a time instead of all of them. Such values are read back from the data file
    // a batch of keys at a time, each batch in file order. `visit` must not change the box. A frame that no
    // longer reads back is not visited (it is unreadable(), with one console line).
    template<typename F> void forEach(F &&visit) const          // visit(const QString &key, const Json &value)
    {
        settleWrite();
        Batch batch;
        auto it = m_index.begin();
        while (it != m_index.end()) {
            batch.entries.clear();
            for (; it != m_index.end() && batch.entries.size() < kBatch; ++it) {
                if (!it->first.isInt && !it->second.unreadable)
                    batch.entries.push_back(&*it);
            }
            readBatch(batch);
            for (size_t i = 0; i < batch.entries.size(); ++i) {
                const auto &[key, entry] = *batch.entries[i];
                if (entry.value) {
                    visit(key.text, *entry.value);
                } else if (const std::optional<Json> value = decodedFrom(batch, i)) {
                    visit(key.text, *value);
                }
            }
        }
    }

    // Writes. Each reaches the file before it returns; on failure nothing changes and StoreError is thrown.
    // Before each write, clear and compaction the box checks that its path still names the file it holds open,
    // as long and as last changed as its own last write left it (device, inode, size, change time), and that no
    // read found a frame changed. When not, it never writes blindly: it reopens what is now at the path (a
    // damaged tail or a file that does not open is kept aside, as at open), then writes again every record it
    // holds that the new file lacks or holds with another value (from memory or from the old file, still open
    // after a rename or a delete), and deletion frames for keys deleted since the box was opened. A record whose
    // frame could be read neither from the new file nor from the old one stays unreadable().
    void put(const QString &key, const Json &value);
    // put() with the frame already made by boxformat::encodeFrame(key, &value), on any thread: only the write
    // is left to the box's thread, so a large value costs that thread no encoding.
    void putEncoded(const QString &key, Json value, const QByteArray &frame);
    // putEncoded() keeping no value in memory (a later read builds it from the file), and writing the frame on a
    // worker: it returns once the index holds the new frame, before the bytes reach the file. For a value of
    // megabytes written often and read rarely, whose write would otherwise hold the box's thread. One such write
    // is in flight at a time; every other use of the box's file (a read from it, a write, a clear, a compaction,
    // the close) first waits for it. A write that fails then is taken back as a failed put() is (the key keeps
    // its value before, with one console line), as the caller has long returned.
    void putFrame(const QString &key, const QByteArray &frame);
    // Waits for a frame put with putFrame() to reach the file.
    void waitForWrites() const { settleWrite(); }
    // Several values in one append, for a burst such as a sync answer. A batch is not all or nothing across a
    // crash: the append may be cut after any whole frame, and the next open then holds the frames before the cut
    // (some of the batch new, the rest as before); no caller relies on more. A value the reader would refuse is left
    // out and named to `refused` (its index in `values`, the refusal); a value whose frame is byte for byte the
    // stored one is left out too, so an unchanged record costs neither file space nor a later compaction. The
    // rest reaches the file in one write, then at most one compaction runs. On a failed write nothing changes
    // and StoreError is thrown. Answers how many values were written; `values` is left moved from.
    struct KeyValue
    {
        QString key;
        Json value;
    };
    size_t putAll(std::vector<KeyValue> &values,
                  const std::function<void(size_t index, const StoreError &refusal)> &refused = {});
    // Whether `value` under `key` would be written as exactly the frame stored now (false when absent).
    bool holds(const QString &key, const Json &value) const;
    void remove(const QStringList &keys); // only existing keys produce frames; none: nothing is written
    void clear();
    void compact();
    void flush();

    // With background compaction on, a compaction that falls due after a write copies the live frames into the
    // compaction file on a worker while the box goes on serving reads and writes; the first write after the
    // copy is done appends the frames written meanwhile to it and puts it in place (a rename, no copy on this
    // thread). A copy that fails, finds a frame changed or outlives a clear, a reopen or a compaction asked for
    // is dropped, and the file stays as it was. Off by default (compaction then runs in the write).
    void setCompactInBackground(bool on);
    bool compactingInBackground() const { return m_background != nullptr; }
    // Waits for a compaction running on a worker and puts it in place (tests, benchmarks).
    void finishBackgroundCompaction();
    // A compaction that fails (on a worker or in a write) removes its file at once. It starts again only at a
    // later write, and only when the folder's file system has room for a copy of the live frames and a margin
    // besides, so that a full disk is not filled again by a compaction and the other boxes' writes go on.

    // A box whose damaged tail could not be kept aside (the disk is full) opens read-only: everything before the
    // damage is served, and every write fails with a full-disk error until a later open can recover it.
    bool readOnly() const { return m_readOnly; }

    // Counts the changes that reached the file (every write and clear), so that a reader can tell whether
    // anything changed since it last read the box.
    quint64 changeCount() const { return m_changes; }

    int superseded() const { return m_superseded; }
    qint64 fileSize() const { return m_writeOffset; }
    // A compaction that failed after a write is retried at a later write; this tells whether one is owed.
    bool compactionPending() const { return m_compactionPending; }
    // The bytes of the frames the index points to (what a compaction keeps).
    qint64 liveBytes() const;

private:
    struct IndexKey
    {
        bool isInt = false;
        quint32 number = 0;
        QString text;
        bool operator<(const IndexKey &o) const
        {
            if (isInt != o.isInt)
                return isInt; // integer keys first
            return isInt ? number < o.number : text < o.text;
        }
    };
    // Values read at open stay in the data file (checked, not built, not kept in memory) until first asked for:
    // opening a large box then costs little more than reading it, and holds only its index.
    struct Entry
    {
        mutable std::optional<Json> value;
        qint64 offset = 0;     // of the frame in the data file
        quint32 length = 0;    // of the frame; 0 for an unreadable record that has no frame in the file
        quint32 checksum = 0;  // the frame's CRC-32, to tell an unchanged rewrite apart cheaply
        quint16 valueAt = 0;   // where the value starts within the frame
        // Lost to another program's change of the file: never read, never written again; a frame the file holds
        // for the key (length > 0) is kept by compaction, as it is not known to be wrong.
        bool unreadable = false;
    };
    using Index = std::map<IndexKey, Entry>;
    // The frames of one forEach batch read back from the file: `at[i]` is where the value of entry i starts in
    // `bytes`, -1 for a built value or a frame that did not read back.
    static constexpr size_t kBatch = 2048;
    struct Batch
    {
        std::vector<const std::pair<const IndexKey, Entry> *> entries;
        QByteArray bytes;
        std::vector<qsizetype> at;
    };
    void readBatch(Batch &batch) const;
    std::optional<Json> decodedFrom(const Batch &batch, size_t i) const;
    // Reads the frame of `entry` back from the data file into `out`; false (with one console line) when it cannot
    // be read or is no longer the frame indexed (its length, checksum field or CRC over its bytes differ). A frame
    // that does not read back makes the next write check the file whole.
    bool readFrame(const Entry &entry, QByteArray &out) const;
    static bool frameMatches(const Entry &entry, const char *frame);
    // The console line for a frame that did not read back: the read failed (errno tells why) or found another frame.
    void warnUnread(const Entry &entry, bool readFailed) const;
    // Whether `frame` (of the key of `entry`) is byte for byte the frame stored for it; `scratch` holds the
    // stored frame read back.
    bool sameFrame(const Entry &entry, const char *frame, qsizetype length, QByteArray &scratch) const;
    // Whether `value` is what `entry` holds: compared with the value in memory where it was built (see
    // sameStoredValue in box_write.cpp), else with the stored frame, encoding `value` into `scratch`. A value the
    // store would refuse is never held.
    bool holdsValue(const Entry &entry, const QString &key, const Json &value, QByteArray &scratch) const;
    const Json *valueOf(const Entry &entry) const; // nullptr: unreadable
    // The stored value, built from its frame read back from the file; nothing when the frame does not read back.
    std::optional<Json> decoded(const Entry &entry) const;

    Box(QString folder, QString name);
    void takeLock();
    void recoverCompaction();
    void openDataFile();
    void readIndex();
    // Reads the frames of the file open at `fd` (`size` bytes) into `index` until the first bad one; answers
    // where parsing stopped. Throws StoreError(Decode) for a frame that does not decode, StoreError(Io) when the
    // file cannot be read.
    struct ScanEnd
    {
        qint64 pos = 0;
        bool bad = false;
        quint32 statedLength = 0; // of the bad frame
    };
    ScanEnd scan(int fd, qint64 size, Index &index, int &superseded) const;
    // Checks the key and value of a frame whose length and checksum are good; answers where the value starts
    // within the frame, or -1 for a deletion frame. Throws StoreError(Decode).
    static qsizetype checkFrame(const char *frame, qsizetype length, IndexKey &key);
    // The file's identity as the box's own last change left it.
    void noteFile();
    // noteFile() after the box's own write that left the file `expectedSize` bytes long: a file of another size
    // was changed by someone else as well, and the next write checks it whole.
    void noteOwnWrite(qint64 expectedSize);
    bool fileAsNoted() const;
    // Makes sure the path names the file the box last wrote, reopening and writing again what the file lacks
    // when not (see put()). Throws StoreError when that cannot be done; the box then stays as it was.
    void ensureFile();
    void reopenChanged();
    // Copies the live frames into the compaction file and puts it in place; false (nothing changed) when a
    // frame no longer reads back.
    bool copyCompacted();
    void appendFrames(const QByteArray &frames);
    void putFrameWith(const QString &key, std::optional<Json> value, const QByteArray &frame);
    bool compactionDue() const;
    // Whether the folder has room for a compaction's copy of `live` bytes, with a margin left for the other
    // boxes' writes meanwhile.
    bool roomToCompact(qint64 live) const;
    void compactAfterWrite();
    struct Background;
    struct InFlight;
    // Waits for the write in flight and takes it back when it failed. Const: readers call it before they read.
    void settleWrite() const;
    // The same when `key` is the one in flight (a read of any other key needs no wait).
    void settleWriteOf(const QString &key) const;
    void startBackgroundCompaction();
    // Puts a finished background compaction in place (waiting for it first when `wait`); nothing while it runs.
    void settleBackground(bool wait);
    // Waits for a background compaction and throws its work away.
    void dropBackground();
    void placeBackground(Background &background);
    // Keeps the bytes from `from` to `size` of the data file open at `source` beside it; false when they could
    // not be read or written.
    bool keepTail(int source, qint64 from, qint64 size, const QString &why);
    void refuseWhileReadOnly() const;

    QString m_folder;
    QString m_name;
    QFile m_data;
    int m_lockFd = -1;
    Index m_index;
    // Keys deleted since the open (and not put again), and whether the box was cleared since: what a file put
    // in place behind the box must not bring back.
    std::set<QString> m_removed;
    bool m_cleared = false;
    struct FileIdentity
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 changedSec = 0;
        qint64 changedNsec = 0;
    };
    static FileIdentity identityOf(int fd); // size -1: unknown
    static bool sameIdentity(const FileIdentity &a, const FileIdentity &b);
    FileIdentity m_file;
    mutable bool m_fileSuspect = false; // a read found a frame changed
    qint64 m_writeOffset = 0;
    int m_superseded = 0;
    quint64 m_changes = 0;
    bool m_compactionPending = false;
    bool m_readOnly = false;
    bool m_backgroundOn = false;
    // After a failed compaction none starts again before this change count (a later write).
    quint64 m_compactAgainFrom = 0;
    std::unique_ptr<Background> m_background;
    mutable std::unique_ptr<InFlight> m_inFlight;
};

namespace boxtesting {
// Makes the box's own file writes behave as on a file system with only `bytes` left (ENOSPC past them), or as
// usual again with a negative value. For the tests of a full disk; process-wide.
void setSpaceLeft(qint64 bytes);
// While on, a compaction's copy on a worker waits before it reads or writes anything, so that a test can change
// the disk under a copy that has started. Process-wide.
void holdCompactionCopies(bool on);
// Where an open's time goes, for the benchmark: while set, every open adds its nanoseconds here, phase by phase
// (timing each frame costs a little, so the figures are for the breakdown, not the total). nullptr: off.
struct OpenProfile
{
    qint64 readNs = 0;   // reading the file into the window
    qint64 crcNs = 0;    // the CRC-32 of every frame
    qint64 checkNs = 0;  // checking that key and value decode
    qint64 indexNs = 0;  // putting the key into the index
    qint64 frames = 0;
};
void setOpenProfile(OpenProfile *profile);
} // namespace boxtesting

} // namespace vorela
