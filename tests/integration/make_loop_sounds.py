#!/usr/bin/env python3
"""Makes the sounds of the real-sound test (tst_real_sound) in a folder:

    tone_1s.wav     a continuous 440 Hz tone of exactly one second (a whole number of cycles, no fade), so that a
                    loop of it is one unbroken tone and any gap is the player's
    beat_2s.mp3     a 2-second music track: a 0.3 s 660 Hz beep at its start, then quiet (one onset per pass)
    beat_2s.ogg     the same as Ogg Vorbis
    not_audio.wav   a text file with a sound file's name

    make_loop_sounds.py <folder>

The encoders are those of scripts/make_music_folder.py (LAME, libvorbisenc and libogg, called directly).
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import make_music_folder as media  # noqa: E402

RATE = media.RATE


def tone():
    return [int(0.3 * 32767 * math.sin(2 * math.pi * 440 * n / RATE)) for n in range(RATE)]


def beat():
    out = [0] * (2 * RATE)
    count = int(0.3 * RATE)
    fade = int(0.01 * RATE)
    for n in range(count):
        env = min(1.0, n / fade, (count - 1 - n) / fade)
        out[n] = int(0.4 * 32767 * env * math.sin(2 * math.pi * 660 * n / RATE))
    return out


def main():
    folder = sys.argv[1]
    media.write(os.path.join(folder, "tone_1s.wav"), media.wav(tone()))
    pcm = beat()
    media.write(os.path.join(folder, "beat_2s.mp3"), media.mp3(pcm))
    media.write(os.path.join(folder, "beat_2s.ogg"), media.ogg(pcm))
    media.write(os.path.join(folder, "not_audio.wav"), b"this is no sound\n")


if __name__ == "__main__":
    main()
