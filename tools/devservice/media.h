#pragma once

#include <string>

namespace devservice {

// Small files made on the fly, so the media lists have something real to download.
// A mono 16-bit WAV of `seconds` of a tone at `frequency` Hz that fades out.
std::string toneWav(double frequency, double seconds);
// A `size`-pixel square PNG filled with a vertical gradient between two colours (0xRRGGBB).
std::string gradientPng(int size, unsigned top, unsigned bottom);

} // namespace devservice
