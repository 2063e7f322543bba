#!/usr/bin/env python3
"""Synthesises assets/sounds/birthday.mp3, the short cheerful tune the birthday alarm plays once.

A melody of our own of about four seconds: a bright, bouncing line in C major over light plucked chords, written
here note by note, with soft bell-like tones (a sine with a little of its octave and twelfth, a quick attack
and a falling tail). It is encoded like the azan placeholder (scripts/make_azan_placeholder.py): 22050 Hz mono
MP3 at 48 kbit/s through the system's LAME library. The output is committed; run this only to make it again.
"""
import math
import os
import sys

# The encoder is imported from beside this file; its byte code is not written into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_azan_placeholder as encoder  # noqa: E402  (the same LAME call)

RATE = encoder.RATE
PEAK = 0.42 * 32767
BEAT = 0.25  # seconds per eighth note

# (start in eighths, length in eighths, MIDI note): a rising arpeggio, a skipping answer and a held close.
MELODY = [
    (0, 1, 72), (1, 1, 76), (2, 1, 79), (3, 1, 84),
    (4, 2, 83), (6, 1, 79), (7, 1, 81),
    (8, 1, 79), (9, 1, 77), (10, 1, 76), (11, 1, 74),
    (12, 4, 72),
]
# Chords under it, one per half bar: C, G, F, C.
CHORDS = [(0, [48, 55, 64]), (4, [43, 55, 62]), (8, [41, 57, 65]), (12, [48, 55, 64])]
TOTAL = 16 * BEAT + 0.4


def frequency(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def bell(samples, start, length, note, level):
    first = int(start * RATE)
    count = int(length * RATE)
    freq = frequency(note)
    for i in range(count):
        if first + i >= len(samples):
            break
        t = i / RATE
        attack = min(1.0, t / 0.01)
        envelope = attack * math.exp(-3.2 * t / max(length, 0.2))
        phase = 2 * math.pi * freq * t
        tone = math.sin(phase) + 0.3 * math.sin(2 * phase) + 0.12 * math.sin(3 * phase)
        samples[first + i] += level * envelope * tone / 1.42


def synthesise():
    samples = [0.0] * int(TOTAL * RATE)
    for start, length, note in MELODY:
        bell(samples, start * BEAT, length * BEAT + 0.15, note, 0.62)
    for start, notes in CHORDS:
        for k, note in enumerate(notes):
            bell(samples, start * BEAT + 0.02 * k, 4 * BEAT, note, 0.16)
    fade = int(0.05 * RATE)
    for i in range(fade):
        samples[i] *= i / fade
    tail = int(0.3 * RATE)
    for i in range(tail):
        samples[-1 - i] *= i / tail
    return [max(-32767, min(32767, int(s * PEAK))) for s in samples]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "assets", "sounds", "birthday.mp3")
    data = encoder.encode(synthesise())
    with open(path, "wb") as out:
        out.write(data)
    print(f"wrote {path} ({len(data)} bytes, {TOTAL:.1f} s)")


if __name__ == "__main__":
    main()
