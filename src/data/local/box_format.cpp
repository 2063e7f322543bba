// The frame codec: the CRC-32 every frame carries, the strict UTF-8 check of every text, the writer that encodes
// a key and its value into a frame, and the open's check that a frame's key and value decode.
#include "data/local/box.h"
#include "data/local/box_parts.h"
#include "data/local/box_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace vorela {

using namespace boxparts;

namespace {

quint32 zlibCrc(quint32 value, const char *data, qsizetype length)
{
    // zlib takes at most uInt bytes at a time.
    while (length > 0) {
        const uInt step = length > qsizetype(std::numeric_limits<uInt>::max() / 2)
                              ? std::numeric_limits<uInt>::max() / 2
                              : uInt(length);
        value = quint32(crc32(value, reinterpret_cast<const Bytef *>(data), step));
        data += step;
        length -= step;
    }
    return value;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same CRC-32 by carry-less multiplication, 64 bytes a step: zlib's tables cost about four instructions a byte
// and take twice as long over a frame as over a whole file, and an open checks every frame. The constants are
// powers of x modulo the polynomial, bit-reflected: x^(512+32), x^(512-32) fold 64 bytes, x^(128+32), x^(128-32)
// fold 16, x^64 and the Barrett pair (the polynomial and x^64 divided by it) reduce the last 128 bits to 32.
// `length` is at least 64 and a multiple of 16; `value` is the running CRC before its final inversion.
#define VORELA_FOLD_TARGET __attribute__((target("pclmul,sse4.1")))
VORELA_FOLD_TARGET inline __m128i load16(const char *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
// x * k: its low half by k's low constant, its high half by k's high one.
VORELA_FOLD_TARGET inline __m128i fold(__m128i x, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}
VORELA_FOLD_TARGET quint32 foldCrc(quint32 value, const char *data, qsizetype length)
{
    const __m128i k512 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i k128 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    const __m128i k64 = _mm_set_epi64x(0, 0x163cd6124);
    const __m128i barrett = _mm_set_epi64x(0x1f7011641, 0x1db710641);
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
    __m128i x0 = _mm_xor_si128(load16(data), _mm_cvtsi32_si128(int(value)));
    __m128i x1 = load16(data + 16), x2 = load16(data + 32), x3 = load16(data + 48);
    data += 64;
    length -= 64;
    for (; length >= 64; data += 64, length -= 64) {
        x0 = _mm_xor_si128(fold(x0, k512), load16(data));
        x1 = _mm_xor_si128(fold(x1, k512), load16(data + 16));
        x2 = _mm_xor_si128(fold(x2, k512), load16(data + 32));
        x3 = _mm_xor_si128(fold(x3, k512), load16(data + 48));
    }
    __m128i x = _mm_xor_si128(fold(x0, k128), x1);
    x = _mm_xor_si128(fold(x, k128), x2);
    x = _mm_xor_si128(fold(x, k128), x3);
    for (; length >= 16; data += 16, length -= 16)
        x = _mm_xor_si128(fold(x, k128), load16(data));
    // 128 bits to 64, then Barrett's reduction to 32.
    x = _mm_xor_si128(_mm_clmulepi64_si128(x, k128, 0x10), _mm_srli_si128(x, 8));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), k64, 0x00), _mm_srli_si128(x, 4));
    __m128i t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10), low32);
    t = _mm_xor_si128(_mm_clmulepi64_si128(t, barrett, 0x00), x);
    return quint32(_mm_extract_epi32(t, 1));
}

#undef VORELA_FOLD_TARGET
bool foldCrcUsable()
{
    static const bool usable = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    }();
    return usable;
}
#endif

// Whether the `n` bytes at `s` are all ASCII, a word at a time (the last word overlapping the one before it).
bool asciiOnly(const unsigned char *s, size_t n)
{
    auto word8 = [](const unsigned char *p) {
        quint64 w;
        std::memcpy(&w, p, 8);
        return w;
    };
    auto word4 = [](const unsigned char *p) {
        quint32 w;
        std::memcpy(&w, p, 4);
        return w;
    };
    if (n >= 8) {
        quint64 any = word8(s + n - 8);
        for (size_t i = 0; i + 8 <= n; i += 8)
            any |= word8(s + i);
        return (any & 0x8080808080808080ULL) == 0;
    }
    if (n >= 4)
        return ((word4(s) | word4(s + n - 4)) & 0x80808080U) == 0;
    unsigned char any = 0;
    for (size_t i = 0; i < n; ++i)
        any |= s[i];
    return any < 0x80;
}

} // namespace

namespace boxparts {

// The standard CRC-32 (reflected 0xEDB88320, as zlib and PNG) of `length` bytes.
quint32 crc(const char *data, qsizetype length)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (length >= 64 && foldCrcUsable()) {
        const qsizetype folded = length & ~qsizetype(15);
        const quint32 running = foldCrc(0xFFFFFFFFu, data, folded);
        return zlibCrc(~running, data + folded, length - folded);
    }
#endif
    return zlibCrc(quint32(crc32(0L, Z_NULL, 0)), data, length);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. An open checks every text of every
// frame, so the common cases go first: all ASCII (keys, ids, dates), and runs of two-byte letters (Persian and
// Arabic, U+0080 to U+07FF) between ASCII spaces.
bool validUtf8(const unsigned char *s, size_t n)
{
    if (asciiOnly(s, n))
        return true;
    const unsigned char *const end = s + n;
    while (s < end) {
        unsigned char c = *s;
        if (c < 0x80) {
            ++s;
            continue;
        }
        // Two-byte forms, C2..DF then a continuation byte (C0 and C1 would be overlong).
        if (c >= 0xC2 && c <= 0xDF) {
            if (end - s < 2 || (s[1] & 0xC0) != 0x80)
                return false;
            s += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (end - s < 3 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80)
                return false;
            if ((c == 0xE0 && s[1] < 0xA0) || (c == 0xED && s[1] >= 0xA0)) // overlong; a surrogate
                return false;
            s += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (end - s < 4 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80 || (s[3] & 0xC0) != 0x80)
                return false;
            if ((c == 0xF0 && s[1] < 0x90) || (c == 0xF4 && s[1] >= 0x90)) // overlong; above U+10FFFF
                return false;
            s += 4;
        } else {
            return false; // a continuation byte without a lead, C0, C1, or F5 and above
        }
    }
    return true;
}

bool validUtf8(const std::string &s)
{
    return validUtf8(reinterpret_cast<const unsigned char *>(s.data()), s.size());
}

} // namespace boxparts

namespace {

// ---- encoding ----

// Appends to `out` through a cursor of its own: `out` is grown ahead (its extra bytes are not initialised) and cut
// back to what was written by finish(). Until then `out` may hold extra bytes at its end.
class Writer
{
public:
    explicit Writer(QByteArray &out) : m_out(out), m_size(out.size()), m_base(out.data()) {}

    qsizetype size() const { return m_size; }
    char *data() { return m_base; }
    void finish() { m_out.resize(m_size); }

    void u8(quint8 v) { *room(1) = char(v); }
    void u32(quint32 v)
    {
        char *b = room(4);
        b[0] = char(v & 0xFF);
        b[1] = char((v >> 8) & 0xFF);
        b[2] = char((v >> 16) & 0xFF);
        b[3] = char((v >> 24) & 0xFF);
    }
    void f64(double d)
    {
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        char *b = room(8);
        for (int i = 0; i < 8; ++i)
            b[i] = char((bits >> (8 * i)) & 0xFF);
    }
    void bytes(const char *data, size_t n)
    {
        if (n)
            std::memcpy(room(qsizetype(n)), data, n);
    }
    void count(size_t n)
    {
        if (n > std::numeric_limits<quint32>::max())
            refuse(QStringLiteral("A list or text is too long to store."));
        u32(quint32(n));
    }
    void text(const std::string &s)
    {
        if (!validUtf8(s))
            refuse(QStringLiteral("A text to store is not valid UTF-8."));
        count(s.size());
        bytes(s.data(), s.size());
    }
    double integer(const Json &v)
    {
        const double d = v.is_number_unsigned() ? double(v.get<quint64>()) : double(v.get<qint64>());
        if (!(d < kTwo63) || d < -kTwo63)
            refuse(QStringLiteral("An integer to store is beyond the 64-bit range."));
        return d;
    }

    void value(const Json &v, int depth)
    {
        if (depth > boxformat::maxNesting)
            refuse(QStringLiteral("A value to store is nested too deeply."));
        switch (v.type()) {
        case Json::value_t::null:
            u8(0);
            break;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            u8(1);
            f64(integer(v));
            break;
        case Json::value_t::number_float:
            u8(2);
            f64(v.get<double>());
            break;
        case Json::value_t::boolean:
            u8(3);
            u8(v.get<bool>() ? 1 : 0);
            break;
        case Json::value_t::string:
            u8(4);
            text(v.get_ref<const std::string &>());
            break;
        case Json::value_t::binary: {
            const auto &bytes = v.get_binary();
            u8(5);
            count(bytes.size());
            this->bytes(reinterpret_cast<const char *>(bytes.data()), bytes.size());
            break;
        }
        case Json::value_t::array:
            list(v, depth);
            break;
        case Json::value_t::object:
            u8(11);
            count(v.size());
            for (auto it = v.begin(); it != v.end(); ++it) {
                u8(4);
                text(it.key());
                value(it.value(), depth + 1);
            }
            break;
        case Json::value_t::discarded:
            refuse(QStringLiteral("A discarded value cannot be stored."));
        }
    }

private:
    void list(const Json &v, int depth)
    {
        // A list whose elements are all of one plain kind is written in its typed form.
        bool ints = !v.empty(), floats = !v.empty(), bools = !v.empty(), texts = !v.empty();
        for (const auto &e : v) {
            ints = ints && (e.is_number_integer());
            floats = floats && e.is_number_float();
            bools = bools && e.is_boolean();
            texts = texts && e.is_string();
        }
        if (ints) {
            u8(6);
            count(v.size());
            for (const auto &e : v)
                f64(integer(e));
        } else if (floats) {
            u8(7);
            count(v.size());
            for (const auto &e : v)
                f64(e.get<double>());
        } else if (bools) {
            u8(8);
            count(v.size());
            for (const auto &e : v)
                u8(e.get<bool>() ? 1 : 0);
        } else if (texts) {
            u8(9);
            count(v.size());
            for (const auto &e : v)
                text(e.get_ref<const std::string &>());
        } else {
            u8(10);
            count(v.size());
            for (const auto &e : v)
                value(e, depth + 1);
        }
    }

    [[noreturn]] static void refuse(const QString &why) { throw StoreError(StoreError::Kind::Refused, why); }

    char *room(qsizetype n)
    {
        if (m_size + n > m_out.size()) {
            const qsizetype want = m_size + n;
            m_out.resize(want <= m_out.capacity() ? m_out.capacity() : std::max(want, 2 * m_out.capacity() + 256));
            m_base = m_out.data();
        }
        char *at = m_base + m_size;
        m_size += n;
        return at;
    }

    QByteArray &m_out;
    qsizetype m_size;
    char *m_base;
};

// The open's check that a value decodes, as Reader::skip() makes it but without its exceptions, divisions and
// per-byte bounds calls. Each answers nullptr where Reader::skip() might fail (the open then asks it, for its
// error), else where the value ends; none accepts what Reader::skip() refuses.
namespace skim {

// Past a u32 count of elements that take at least `unit` bytes each (as Reader::count()).
inline const unsigned char *count(const unsigned char *p, const unsigned char *end, qsizetype unit, quint32 &n)
{
    if (end - p < 4)
        return nullptr;
    n = readU32(reinterpret_cast<const char *>(p));
    p += 4;
    return qint64(n) * unit <= qint64(end - p) ? p : nullptr;
}

// An integer's float64: finite and within [-2^63, 2^63), so an exponent below 63, or -2^63 itself.
inline const unsigned char *integer(const unsigned char *p, const unsigned char *end)
{
    if (end - p < 8)
        return nullptr;
    quint64 bits;
    std::memcpy(&bits, p, 8);
    return ((bits >> 52) & 0x7FF) < 1023 + 63 || bits == 0xC3E0000000000000ULL ? p + 8 : nullptr;
}

// A text after its type byte: a count, then as many bytes of UTF-8.
inline const unsigned char *text(const unsigned char *p, const unsigned char *end)
{
    quint32 n;
    if (!(p = count(p, end, 1, n)) || !validUtf8(p, n))
        return nullptr;
    return p + n;
}

const unsigned char *composite(const unsigned char *p, const unsigned char *end, int depth);

// One typed value at `depth`; the plain kinds here, lists and maps by composite().
inline const unsigned char *value(const unsigned char *p, const unsigned char *end, int depth)
{
    if (depth > boxformat::maxNesting || p == end)
        return nullptr;
    switch (*p) {
    case 0:
        return p + 1;
    case 1:
        return integer(p + 1, end);
    case 2:
        return end - p >= 9 ? p + 9 : nullptr;
    case 3:
        return end - p >= 2 ? p + 2 : nullptr;
    case 4:
        return text(p + 1, end);
    default:
        return composite(p, end, depth);
    }
}

const unsigned char *composite(const unsigned char *p, const unsigned char *end, int depth)
{
    const quint8 type = *p++;
    quint32 n;
    switch (type) {
    case 5:
    case 8:
        return (p = count(p, end, 1, n)) ? p + n : nullptr;
    case 6:
        if (!(p = count(p, end, 8, n)))
            return nullptr;
        for (quint32 i = 0; i < n && p; ++i)
            p = integer(p, end);
        return p;
    case 7:
        return (p = count(p, end, 8, n)) ? p + qsizetype(n) * 8 : nullptr;
    case 9:
        if (!(p = count(p, end, 4, n)))
            return nullptr;
        for (quint32 i = 0; i < n && p; ++i)
            p = text(p, end);
        return p;
    case 10:
        if (!(p = count(p, end, 1, n)))
            return nullptr;
        for (quint32 i = 0; i < n && p; ++i)
            p = value(p, end, depth + 1);
        return p;
    case 11:
        if (!(p = count(p, end, 2, n)))
            return nullptr;
        for (quint32 i = 0; i < n && p; ++i) {
            if (p == end || *p != 4 || !(p = text(p + 1, end)))
                return nullptr;
            p = value(p, end, depth + 1);
        }
        return p;
    default:
        return nullptr;
    }
}

} // namespace skim

} // namespace

namespace boxformat {

void appendFrame(QByteArray &out, const QString &key, const Json *value)
{
    const QByteArray keyBytes = key.toUtf8();
    if (keyBytes.size() > 255)
        throw StoreError(StoreError::Kind::Refused, QStringLiteral("A key may hold at most 255 bytes."));
    const qsizetype start = out.size();
    try {
        Writer w(out);
        w.u32(0); // length, filled in below
        w.u8(1);
        w.u8(quint8(keyBytes.size()));
        w.bytes(keyBytes.constData(), size_t(keyBytes.size()));
        if (value)
            w.value(*value, 0);
        const qint64 length = qint64(w.size() - start) + 4;
        if (length > qint64(std::numeric_limits<quint32>::max()))
            throw StoreError(StoreError::Kind::Refused, QStringLiteral("A value is too large to store."));
        const quint32 len = quint32(length);
        char *frame = w.data() + start;
        for (int i = 0; i < 4; ++i)
            frame[i] = char((len >> (8 * i)) & 0xFF);
        w.u32(crc(w.data() + start, w.size() - start));
        w.finish();
    } catch (...) {
        out.truncate(start);
        throw;
    }
}

quint32 checksum(const char *data, qsizetype length)
{
    return crc(data, length);
}

bool isStorableText(std::string_view text)
{
    return validUtf8(reinterpret_cast<const unsigned char *>(text.data()), text.size());
}

QByteArray encodeFrame(const QString &key, const Json *value)
{
    QByteArray out;
    out.reserve(64 + key.size() * 3);
    appendFrame(out, key, value);
    return out;
}

} // namespace boxformat

qsizetype Box::checkFrame(const char *frame, qsizetype length, IndexKey &key)
{
    // Skip the length field; stop before the checksum.
    const qsizetype bodyLength = length - 8;
    Reader r(frame + 4, bodyLength);
    const quint8 keyType = r.u8();
    if (keyType == 0) {
        key.isInt = true;
        key.number = r.u32();
    } else if (keyType == 1) {
        const quint8 n = r.u8();
        if (r.left() < n)
            Reader::fail(QStringLiteral("Not enough bytes available."));
        const char *start = frame + 4 + (bodyLength - r.left());
        if (!validUtf8(reinterpret_cast<const unsigned char *>(start), n))
            Reader::fail(QStringLiteral("A key is not valid UTF-8."));
        key.text = QString::fromUtf8(start, n);
        r.advance(n);
    } else {
        Reader::fail(QStringLiteral("Unsupported key type. Frame might be corrupted."));
    }
    if (r.left() == 0)
        return -1;
    const qsizetype valueAt = 4 + (bodyLength - r.left());
    const auto *value = reinterpret_cast<const unsigned char *>(frame + valueAt);
    if (!skim::value(value, value + r.left(), 0))
        r.skip(0); // throws the reason, or finds the value good after all
    return valueAt;
}

} // namespace vorela
