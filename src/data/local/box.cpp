#include "data/local/box.h"
#include "core/json_parse.h"
#include "data/local/store_texts.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <cstring>
#include <limits>

#include <atomic>
#include <thread>
#include <cerrno>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <fcntl.h>
#include <time.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorela {

namespace {

constexpr qsizetype kChunk = 64000;
constexpr double kTwo63 = 9223372036854775808.0;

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

// ---- decoding ----

class Reader
{
public:
    Reader(const char *data, qsizetype length) : m_p(reinterpret_cast<const unsigned char *>(data)), m_left(length) {}

    qsizetype left() const { return m_left; }

    quint8 u8()
    {
        need(1);
        --m_left;
        return *m_p++;
    }
    quint32 u32()
    {
        need(4);
        const quint32 v = quint32(m_p[0]) | (quint32(m_p[1]) << 8) | (quint32(m_p[2]) << 16) | (quint32(m_p[3]) << 24);
        m_p += 4;
        m_left -= 4;
        return v;
    }
    double f64()
    {
        need(8);
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= quint64(m_p[i]) << (8 * i);
        m_p += 8;
        m_left -= 8;
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    qint64 integer()
    {
        const double d = f64();
        if (!std::isfinite(d) || d >= kTwo63 || d < -kTwo63)
            fail(QStringLiteral("An integer value is not a finite 64-bit number."));
        return qint64(std::trunc(d));
    }
    // A count of elements that each take at least `unit` bytes; checked against what is left before allocating.
    quint32 count(qsizetype unit)
    {
        const quint32 n = u32();
        if (qsizetype(n) > m_left / unit)
            fail(QStringLiteral("Not enough bytes available."));
        return n;
    }
    std::string text()
    {
        const quint32 n = count(1);
        std::string s(reinterpret_cast<const char *>(m_p), n);
        m_p += n;
        m_left -= n;
        if (!validUtf8(s))
            fail(QStringLiteral("A text is not valid UTF-8."));
        return s;
    }

    Json value(int depth)
    {
        if (depth > boxformat::maxNesting)
            fail(QStringLiteral("A value is nested too deeply."));
        const quint8 type = u8();
        switch (type) {
        case 0:
            return nullptr;
        case 1:
            return integer();
        case 2:
            return f64();
        case 3:
            return u8() != 0;
        case 4:
            return text();
        case 5: {
            const quint32 n = count(1);
            Json list = Json::array();
            list.get_ref<Json::array_t &>().reserve(n);
            for (quint32 i = 0; i < n; ++i)
                list.push_back(int(u8()));
            return list;
        }
        case 6:
        case 7: {
            const quint32 n = count(8);
            Json list = Json::array();
            list.get_ref<Json::array_t &>().reserve(n);
            for (quint32 i = 0; i < n; ++i) {
                if (type == 6)
                    list.push_back(integer());
                else
                    list.push_back(f64());
            }
            return list;
        }
        case 8: {
            const quint32 n = count(1);
            Json list = Json::array();
            list.get_ref<Json::array_t &>().reserve(n);
            for (quint32 i = 0; i < n; ++i)
                list.push_back(u8() != 0);
            return list;
        }
        case 9: {
            const quint32 n = count(4);
            Json list = Json::array();
            list.get_ref<Json::array_t &>().reserve(n);
            for (quint32 i = 0; i < n; ++i)
                list.push_back(text());
            return list;
        }
        case 10: {
            const quint32 n = count(1);
            Json list = Json::array();
            list.get_ref<Json::array_t &>().reserve(n);
            for (quint32 i = 0; i < n; ++i)
                list.push_back(value(depth + 1));
            return list;
        }
        case 11: {
            const quint32 n = count(2);
            Json map = Json::object();
            // Room for every entry at once: the entries' keys are constant, so a growing list copies each of them.
            // (An entry takes at least six bytes: a text key's type and count, and a value's type.)
            map.get_ref<Json::object_t &>().reserve(std::min<size_t>(n, size_t(m_left / 6)));
            for (quint32 i = 0; i < n; ++i) {
                if (u8() != 4)
                    fail(QStringLiteral("A map key is not a text."));
                std::string key = text();
                map[std::move(key)] = value(depth + 1);
            }
            return map;
        }
        default:
            fail(QStringLiteral("Unsupported value type %1. Frame might be corrupted.").arg(type));
        }
    }

    // Checks a value as value() would read it, without building it.
    void skip(int depth)
    {
        if (depth > boxformat::maxNesting)
            fail(QStringLiteral("A value is nested too deeply."));
        const quint8 type = u8();
        switch (type) {
        case 0:
            return;
        case 1:
            integer();
            return;
        case 2:
            advance(8);
            return;
        case 3:
            advance(1);
            return;
        case 4:
            skipText();
            return;
        case 5:
        case 8:
            advance(count(1));
            return;
        case 6:
            for (quint32 i = 0, n = count(8); i < n; ++i)
                integer();
            return;
        case 7:
            advance(qsizetype(count(8)) * 8);
            return;
        case 9:
            for (quint32 i = 0, n = count(4); i < n; ++i)
                skipText();
            return;
        case 10:
            for (quint32 i = 0, n = count(1); i < n; ++i)
                skip(depth + 1);
            return;
        case 11:
            for (quint32 i = 0, n = count(2); i < n; ++i) {
                if (u8() != 4)
                    fail(QStringLiteral("A map key is not a text."));
                skipText();
                skip(depth + 1);
            }
            return;
        default:
            fail(QStringLiteral("Unsupported value type %1. Frame might be corrupted.").arg(type));
        }
    }

    [[noreturn]] static void fail(const QString &why) { throw StoreError(StoreError::Kind::Decode, why); }

    void advance(qsizetype n)
    {
        need(n);
        m_p += n;
        m_left -= n;
    }

private:
    void skipText()
    {
        const quint32 n = count(1);
        if (!validUtf8(m_p, n))
            fail(QStringLiteral("A text is not valid UTF-8."));
        advance(n);
    }

    void need(qsizetype n)
    {
        if (m_left < n)
            fail(QStringLiteral("Not enough bytes available."));
    }

    const unsigned char *m_p;
    qsizetype m_left;
};

quint32 readU32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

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

constexpr auto kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::atomic<qint64> g_spaceLeft{-1}; // the tests' stand-in for a full disk; negative: off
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

// Writes all of `data` at `offset` without a buffer in between: what this answers as written is in the file,
// and nothing of a failed write is left behind to be flushed later. Answers 0 or the errno of the failure.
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

// Reads up to `length` bytes at `offset`; answers how many (fewer only at the file's end), or -1 with errno set.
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

// Where the value starts in a frame with a text key (its key's byte count is at byte 5).
quint16 valueStart(const char *frame)
{
    return quint16(6 + static_cast<unsigned char>(frame[5]));
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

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
void setOpenProfile(OpenProfile *profile)
{
    g_openProfile.store(profile);
}
} // namespace boxtesting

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

void Box::noteFile()
{
    struct stat info;
    if (!m_data.isOpen() || ::fstat(m_data.handle(), &info) != 0) {
        m_file = FileIdentity{}; // unknown: the next write checks the file whole
        return;
    }
    m_file = FileIdentity{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                          qint64(info.st_ctim.tv_sec), qint64(info.st_ctim.tv_nsec)};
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

void Box::appendFrames(const QByteArray &frames)
{
    if (!m_data.isOpen())
        throw StoreError(StoreError::Kind::Io, QStringLiteral("The box file is not open."), dataPath());
    refuseWhileReadOnly();
    const int fd = m_data.handle();
    const int error = writeAt(fd, frames.constData(), frames.size(), m_writeOffset);
    if (error != 0) {
        // Drop whatever part of the frames reached the file. Should the cut fail too, spoil the first frame's
        // length in place (no new space needed), so that the next open cuts the tail instead of reading it.
        if (::ftruncate(fd, off_t(m_writeOffset)) != 0) {
            static constexpr char zero[4] = {0, 0, 0, 0};
            const qint64 saved = g_spaceLeft.exchange(-1);
            const bool spoiled = ::pwrite(fd, zero, 4, off_t(m_writeOffset)) == 4;
            g_spaceLeft.store(saved);
            if (!spoiled)
                qWarning().noquote() << "Box" << m_name << "could not take back a failed write at byte" << m_writeOffset;
        }
        noteFile(); // the box's own change: not one made behind it
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not write the box file: ") + systemText(error),
                         dataPath(), error);
    }
    m_writeOffset += frames.size();
    ++m_changes;
    noteFile();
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
};

void Box::putFrame(const QString &key, const QByteArray &frame)
{
    settleWrite();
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
        work->error = writeAt(work->fd, work->frame.constData(), work->frame.size(), work->offset);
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
    if (write->error == 0) {
        self->noteFile();
        if (write->previous)
            freeValue(write->previous->value, write->previous->length);
        return;
    }
    // Taken back as appendFrames takes back a failed write: the bytes cut off (or the frame's length spoiled),
    // the key's frame before restored.
    const int fd = m_data.handle();
    if (::ftruncate(fd, off_t(write->offset)) != 0) {
        static constexpr char zero[4] = {0, 0, 0, 0};
        const qint64 saved = g_spaceLeft.exchange(-1);
        const bool spoiled = ::pwrite(fd, zero, 4, off_t(write->offset)) == 4;
        g_spaceLeft.store(saved);
        if (!spoiled)
            qWarning().noquote() << "Box" << m_name << "could not take back a failed write at byte" << write->offset;
    }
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
    self->noteFile();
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

bool Box::compactionDue() const
{
    if (m_superseded <= boxformat::compactionMinSuperseded)
        return false;
    const auto live = double(m_index.size());
    return double(m_superseded) > boxformat::compactionMinShare * live;
}

void Box::compactAfterWrite()
{
    if (m_backgroundOn) {
        settleBackground(false);
        if (!m_background && compactionDue())
            startBackgroundCompaction();
        return;
    }
    if (!compactionDue())
        return;
    // The write itself is on disk: a failed compaction only leaves the file longer than it needs to be.
    try {
        compact();
    } catch (const StoreError &e) {
        m_compactionPending = true;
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
        out.close();
        QFile::remove(compactionPath());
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

} // namespace vorela

namespace vorela {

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

    void copy()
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
    if (m_readOnly || !m_data.isOpen())
        return;
    auto background = std::make_unique<Background>();
    background->frames.reserve(m_index.size());
    for (const auto &[key, e] : m_index) {
        if (e.length > 0) // an unreadable record with no frame has nothing to copy
            background->frames.push_back(Entry{std::nullopt, e.offset, e.length, e.checksum, e.valueAt, e.unreadable});
    }
    std::sort(background->frames.begin(), background->frames.end(),
              [](const Entry &a, const Entry &b) { return a.offset < b.offset; });
    background->end = m_writeOffset;
    background->superseded = m_superseded;
    background->source = ::fcntl(m_data.handle(), F_DUPFD_CLOEXEC, 0);
    background->target = ::open(QFile::encodeName(compactionPath()).constData(),
                                O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (background->source < 0 || background->target < 0) {
        qWarning().noquote() << "Box" << m_name << "could not start a compaction, will retry:" << systemText(errno);
        if (background->target >= 0)
            ::unlink(QFile::encodeName(compactionPath()).constData());
        m_compactionPending = true;
        return;
    }
    Background *work = background.get();
    background->thread = std::thread([work] {
        work->copy();
        work->done.store(true);
    });
    m_background = std::move(background);
}

void Box::dropBackground()
{
    if (!m_background)
        return;
    std::unique_ptr<Background> background = std::move(m_background);
    background->thread.join();
    ::unlink(QFile::encodeName(compactionPath()).constData());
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
        ::unlink(compaction.constData());
        m_compactionPending = true;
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
