/*
 * Builds WAV and PNG files in memory, byte by byte, and hands them back as strings. The
 * little-endian writer serves the WAV header and samples, the big-endian one the PNG lengths,
 * sizes and checksums. Nothing is shared between calls, and the same arguments give the same
 * pixels or samples.
 */
#include "media.h"

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace devservice {

namespace {

void putLittle(std::string &out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

void putBig(std::string &out, std::uint32_t value)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

// The checksum covers the type and the data but not the length, so those two are joined first.
void pngChunk(std::string &out, const char *type, const std::string &data)
{
    putBig(out, std::uint32_t(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    putBig(out, std::uint32_t(crc32(0, reinterpret_cast<const Bytef *>(typed.data()), uInt(typed.size()))));
}

} // namespace

std::string toneWav(double frequency, double seconds)
{
    const int rate = 8000;
    const int samples = int(rate * seconds);
    std::string out = "RIFF";
    // The size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
    // data header make 36. One second is 8000 samples, so 16000 bytes of data and 16036 here.
    putLittle(out, std::uint32_t(36 + samples * 2), 4);
    out += "WAVEfmt ";
    putLittle(out, 16, 4);
    putLittle(out, 1, 2); // PCM
    putLittle(out, 1, 2); // mono
    putLittle(out, rate, 4);
    putLittle(out, rate * 2, 4);
    putLittle(out, 2, 2);
    putLittle(out, 16, 2);
    out += "data";
    putLittle(out, std::uint32_t(samples * 2), 4);
    for (int i = 0; i < samples; ++i) {
        const double fade = 1.0 - double(i) / samples;
        const double value = std::sin(2 * std::numbers::pi * frequency * i / rate) * fade * 0.4;
        // The peak is 0.4 * 32767, about 13106. Going through int16_t keeps the sign in two's
        // complement: -1 is written as FF FF.
        putLittle(out, std::uint32_t(std::int16_t(value * 32767)) & 0xFFFF, 2);
    }
    return out;
}

std::string gradientPng(int size, unsigned top, unsigned bottom)
{
    std::string raw;
    for (int y = 0; y < size; ++y) {
        raw.push_back('\0'); // no filter
        // Runs from 0 on the first row to 1 on the last; a single row would divide by zero, so it
        // takes the top colour.
        const double t = size > 1 ? double(y) / (size - 1) : 0;
        for (int x = 0; x < size; ++x) {
            for (int shift : {16, 8, 0}) {
                const double a = (top >> shift) & 0xFF;
                const double b = (bottom >> shift) & 0xFF;
                raw.push_back(char(int(a + (b - a) * t)));
            }
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef *>(packed.data()), &packedSize, reinterpret_cast<const Bytef *>(raw.data()),
             uLong(raw.size()));
    // compress() has replaced the worst-case size with the real one, so the unused tail is cut
    // off.
    packed.resize(packedSize);

    std::string header;
    putBig(header, std::uint32_t(size));
    putBig(header, std::uint32_t(size));
    // The length is given because the bytes hold zeros, which would end a plain C string early.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    std::string out = "\x89PNG\r\n\x1a\n";
    pngChunk(out, "IHDR", header);
    pngChunk(out, "IDAT", packed);
    pngChunk(out, "IEND", "");
    return out;
}

} // namespace devservice
