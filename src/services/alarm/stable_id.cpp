/*
 * Maps a text key to a non-negative int; an empty text gives 0x011C9DC5.
 */
#include "services/alarm/stable_id.h"

#include <cstdint>

namespace vorela {

int stableId(const QString &text)
{
    std::uint32_t hash = 0x811C9DC5u;
    const QByteArray bytes = text.toUtf8();
    for (const char byte : bytes) {
        // The cast stops bytes above 0x7F from sign-extending into the upper bits.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u; // wraps modulo 2^32
    }
    return static_cast<int>(hash & 0x7FFFFFFFu);
}

} // namespace vorela
