#!/usr/bin/env python3
"""Synthesises assets/sounds/default_alarm.wav: two soft bell-like chimes (a rising fifth) and a rest.

The pattern is about one second long, so a looping alarm repeats it as a gentle "ding-dong". Output is
16-bit mono PCM at 22050 Hz. Run from anywhere; it writes next to the repository's other sounds.
"""
import math
import os
import struct
import wave

RATE = 22050
PEAK = 0.45 * 32767


def chime(freq, length, start, out):
    """Adds a chime (fundamental plus two soft overtones, fast attack, exponential decay) into out."""
    first = int(start * RATE)
    for n in range(int(length * RATE)):
        t = n / RATE
        attack = min(1.0, t / 0.008)
        decay = math.exp(-t * 6.0)
        tone = (math.sin(2 * math.pi * freq * t)
                + 0.35 * math.sin(2 * math.pi * 2 * freq * t)
                + 0.12 * math.sin(2 * math.pi * 3 * freq * t)) / 1.47
        out[first + n] += attack * decay * tone


def main():
    total = 1.0
    samples = [0.0] * int(total * RATE)
    chime(880.0, 0.42, 0.00, samples)
    chime(1318.5, 0.50, 0.22, samples)
    # A short fade at the very end so the loop point never clicks.
    fade = int(0.02 * RATE)
    for i in range(fade):
        samples[-1 - i] *= i / fade
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(s * PEAK)))) for s in samples)

    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "assets", "sounds", "default_alarm.wav")
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)
    print(f"wrote {path} ({len(frames)} bytes of audio)")


if __name__ == "__main__":
    main()
