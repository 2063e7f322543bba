/*
 * Walks a byte range with one cursor: fixed-width reads, counts and texts each check the bytes
 * left before using them, then move the pointer and the remaining count together. On top of these,
 * a type byte selects the layout that follows, and lists and maps recurse with a greater depth.
 * The building walk and the checking walk consume the same bytes, so a change to one layout has to
 * be made in both. Reads continue where the last one stopped, and a failure does not rewind the
 * cursor.
 */
#pragma once

// The decoding half of the frame codec: a typed value read back from a frame's bytes, or checked without being
// built. What does not decode throws StoreError(Decode).

#include "data/local/box.h"
#include "data/local/box_parts.h"

#include <cmath>
#include <cstring>
#include <string>

namespace vorela::boxparts {

// Borrows the bytes without copying them: the buffer must outlive the reader.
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
        // Built byte by byte, lowest first, so neither host byte order nor alignment matters: 01
        // 02 00 00 gives 1 + 2 * 256 = 513.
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
        // Integers travel as doubles. The range test must precede the cast, because converting a
        // double outside the target's range is undefined; a fraction is then dropped toward zero,
        // so -2.7 reads as -2.
        if (!std::isfinite(d) || d >= kTwo63 || d < -kTwo63)
            fail(QStringLiteral("An integer value is not a finite 64-bit number."));
        return qint64(std::trunc(d));
    }
    // A count of elements that each take at least `unit` bytes; checked against what is left before allocating.
    quint32 count(qsizetype unit)
    {
        const quint32 n = u32();
        // Dividing avoids a product that could overflow: with 20 bytes left and a unit of 8, a
        // count of 2 passes and 3 fails.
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
        // Callers start at depth 0; the limit bounds the recursion, and with it the stack a deeply
        // nested input can use.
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
        // Raw bytes become an ordinary array of numbers from 0 to 255, not a binary value.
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
            // Even an empty text takes its four-byte count, hence the unit of 4.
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
            // This bound is looser than the real minimum entry, so the reservation is capped
            // separately: with 60 bytes left, a count of 25 passes (at most 30) but room is made
            // for only 10.
            const quint32 n = count(2);
            Json map = Json::object();
            // Room for every entry at once: the entries' keys are constant, so a growing list copies each of them.
            // (An entry takes at least six bytes: a text key's type and count, and a value's type.)
            map.get_ref<Json::object_t &>().reserve(std::min<size_t>(n, size_t(m_left / 6)));
            for (quint32 i = 0; i < n; ++i) {
                if (u8() != 4)
                    fail(QStringLiteral("A map key is not a text."));
                std::string key = text();
                // A repeated key replaces the value read earlier for it.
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
            // Decoded rather than stepped over, since a non-finite or out-of-range number must
            // fail here as it does in value().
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
            // Widened before multiplying: in 32 bits, 536870912 * 8 would wrap to 0.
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

    // `n` must not be negative, as only the upper bound is checked.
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
        // Validated in place, before the cursor moves, so no string is allocated.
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
    // Shrinks by exactly what `m_p` advances, so the two together always mark the same end.
    qsizetype m_left;
};

} // namespace vorela::boxparts
