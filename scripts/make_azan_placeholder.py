#!/usr/bin/env python3
"""Synthesises assets/sounds/azan_tavaran.mp3, the built-in azan recording's placeholder.

No recording ships with the sources: this is a clearly synthetic stand-in of about five seconds (a soft drone
under a slow rising and falling line of sine tones, faded in and out), to be replaced by the real recording at
deployment. It is encoded as 22050 Hz mono MP3 at 48 kbit/s through the system's LAME library (Debian's
libmp3lame0, present wherever Qt Multimedia's GStreamer backend is installed), called directly, so nothing
beyond Python is needed. The output is committed; run this only to make it again.
"""
import ctypes
import ctypes.util
import math
import os
import sys

RATE = 22050
BITRATE = 48
PEAK = 0.40 * 32767

# (start s, length s, frequency Hz): a slow phrase around A3, rising a fourth and settling back.
NOTES = [
    (0.30, 1.10, 220.00),
    (1.30, 0.90, 246.94),
    (2.10, 1.30, 293.66),
    (3.30, 1.40, 220.00),
]
TOTAL = 5.0


def synthesise():
    samples = [0.0] * int(TOTAL * RATE)
    for n in range(len(samples)):
        t = n / RATE
        # A quiet fifth below the line, swelling in and out over the whole sound.
        samples[n] += 0.18 * math.sin(math.pi * t / TOTAL) * math.sin(2 * math.pi * 110.0 * t)
    for start, length, freq in NOTES:
        first = int(start * RATE)
        count = int(length * RATE)
        for i in range(count):
            if first + i >= len(samples):
                break
            t = i / RATE
            # Smooth raised-cosine envelope and a slight vibrato: gentle, with no clicks.
            envelope = 0.5 - 0.5 * math.cos(2 * math.pi * i / count)
            phase = 2 * math.pi * freq * t + 0.6 * math.sin(2 * math.pi * 5.0 * t)
            tone = math.sin(phase) + 0.25 * math.sin(2 * phase)
            samples[first + i] += 0.62 * envelope * tone / 1.25
    fade = int(0.25 * RATE)
    for i in range(fade):
        samples[i] *= i / fade
        samples[-1 - i] *= i / fade
    return [max(-32767, min(32767, int(s * PEAK))) for s in samples]


def encode(pcm):
    name = ctypes.util.find_library("mp3lame") or "libmp3lame.so.0"
    lame = ctypes.CDLL(name)
    lame.lame_init.restype = ctypes.c_void_p
    for fn in ("lame_set_in_samplerate", "lame_set_out_samplerate", "lame_set_num_channels", "lame_set_brate",
               "lame_set_mode", "lame_set_quality", "lame_set_bWriteVbrTag"):
        getattr(lame, fn).argtypes = [ctypes.c_void_p, ctypes.c_int]
    lame.lame_init_params.argtypes = [ctypes.c_void_p]
    lame.lame_encode_buffer.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_short),
                                        ctypes.POINTER(ctypes.c_short), ctypes.c_int,
                                        ctypes.POINTER(ctypes.c_ubyte), ctypes.c_int]
    lame.lame_encode_flush.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ubyte), ctypes.c_int]
    lame.lame_close.argtypes = [ctypes.c_void_p]

    gfp = lame.lame_init()
    if not gfp:
        sys.exit("make_azan_placeholder: lame_init failed")
    lame.lame_set_in_samplerate(gfp, RATE)
    lame.lame_set_out_samplerate(gfp, RATE)
    lame.lame_set_num_channels(gfp, 1)
    lame.lame_set_mode(gfp, 3)  # MONO
    lame.lame_set_brate(gfp, BITRATE)
    lame.lame_set_quality(gfp, 2)
    # No "Info" frame: GStreamer's decoder complains about it, and the length of a constant-rate stream is known
    # from its first frame anyway.
    lame.lame_set_bWriteVbrTag(gfp, 0)
    if lame.lame_init_params(gfp) < 0:
        sys.exit("make_azan_placeholder: lame_init_params failed")

    count = len(pcm)
    samples = (ctypes.c_short * count)(*pcm)
    size = int(1.25 * count + 7200)
    buffer = (ctypes.c_ubyte * size)()
    written = lame.lame_encode_buffer(gfp, samples, samples, count, buffer, size)
    if written < 0:
        sys.exit(f"make_azan_placeholder: encoding failed ({written})")
    data = bytearray(buffer[:written])
    written = lame.lame_encode_flush(gfp, buffer, size)
    if written < 0:
        sys.exit(f"make_azan_placeholder: flush failed ({written})")
    data += bytes(buffer[:written])
    lame.lame_close(gfp)
    return bytes(data)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "assets", "sounds", "azan_tavaran.mp3")
    data = encode(synthesise())
    with open(path, "wb") as out:
        out.write(data)
    print(f"wrote {path} ({len(data)} bytes, {TOTAL:.1f} s)")


if __name__ == "__main__":
    main()
