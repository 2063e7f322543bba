#!/usr/bin/env python3
"""Makes a small music folder for the music tests: WAV, MP3 and OGG tones of 1 to 3 seconds in nested folders,
with names that a music folder really holds (capital extensions, dots, blanks, Persian letters, '%', '#', '?'),
links to a file and to a folder (never listed), a text file, a name that is only an extension and a file that
does not decode.

    make_music_folder.py [--tags] <folder>   (the folder is made; what is in it already stays)

With --tags the MP3 files get an ID3v2.3 tag (title, artist, album and a front cover picture), written here by
hand, as a tagged music folder holds them.

It prints one line per audio file: <relative path>\t<length in ms>. MP3 goes through the system's LAME library
(libmp3lame0) and OGG through libvorbisenc and libogg, called directly, as scripts/make_azan_placeholder.py does;
an encoder that is missing leaves its files out with a line on stderr.
"""
import ctypes
import ctypes.util
import math
import os
import struct
import sys

RATE = 22050


def tone(seconds, freq):
    count = int(seconds * RATE)
    fade = int(0.02 * RATE)
    out = []
    for n in range(count):
        env = min(1.0, n / fade, (count - 1 - n) / fade)
        out.append(int(0.3 * 32767 * env * math.sin(2 * math.pi * freq * n / RATE)))
    return out


def wav(pcm):
    data = struct.pack("<%dh" % len(pcm), *pcm)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(data))
    return header + data


def mp3(pcm):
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
    lame.lame_set_in_samplerate(gfp, RATE)
    lame.lame_set_out_samplerate(gfp, RATE)
    lame.lame_set_num_channels(gfp, 1)
    lame.lame_set_mode(gfp, 3)
    lame.lame_set_brate(gfp, 48)
    lame.lame_set_quality(gfp, 5)
    lame.lame_set_bWriteVbrTag(gfp, 0)
    if lame.lame_init_params(gfp) < 0:
        raise RuntimeError("lame_init_params failed")
    samples = (ctypes.c_short * len(pcm))(*pcm)
    size = int(1.25 * len(pcm) + 7200)
    buffer = (ctypes.c_ubyte * size)()
    written = lame.lame_encode_buffer(gfp, samples, samples, len(pcm), buffer, size)
    data = bytearray(buffer[:written])
    written = lame.lame_encode_flush(gfp, buffer, size)
    data += bytes(buffer[:written])
    lame.lame_close(gfp)
    return bytes(data)


class OggPage(ctypes.Structure):
    _fields_ = [("header", ctypes.POINTER(ctypes.c_ubyte)), ("header_len", ctypes.c_long),
                ("body", ctypes.POINTER(ctypes.c_ubyte)), ("body_len", ctypes.c_long)]


def ogg(pcm):
    vorbis = ctypes.CDLL(ctypes.util.find_library("vorbis") or "libvorbis.so.0")
    enc = ctypes.CDLL(ctypes.util.find_library("vorbisenc") or "libvorbisenc.so.2")
    libogg = ctypes.CDLL(ctypes.util.find_library("ogg") or "libogg.so.0")
    # The library's own structures, kept opaque in generous buffers; only the page is read here.
    info, comment, dsp, block, stream = (ctypes.create_string_buffer(4096) for _ in range(5))
    packets = [ctypes.create_string_buffer(64) for _ in range(4)]
    page = OggPage()
    vorbis.vorbis_info_init(info)
    enc.vorbis_encode_init_vbr.argtypes = [ctypes.c_void_p, ctypes.c_long, ctypes.c_long, ctypes.c_float]
    if enc.vorbis_encode_init_vbr(info, 1, RATE, ctypes.c_float(0.3)) != 0:
        raise RuntimeError("vorbis_encode_init_vbr failed")
    vorbis.vorbis_comment_init(comment)
    vorbis.vorbis_analysis_init(dsp, info)
    vorbis.vorbis_block_init(dsp, block)
    libogg.ogg_stream_init(stream, 1)
    out = bytearray()

    def drain(flush):
        fn = libogg.ogg_stream_flush if flush else libogg.ogg_stream_pageout
        while fn(stream, ctypes.byref(page)) != 0:
            out.extend(ctypes.string_at(page.header, page.header_len))
            out.extend(ctypes.string_at(page.body, page.body_len))

    vorbis.vorbis_analysis_headerout(dsp, comment, packets[0], packets[1], packets[2])
    for p in packets[:3]:
        libogg.ogg_stream_packetin(stream, p)
    drain(True)
    vorbis.vorbis_analysis_buffer.restype = ctypes.POINTER(ctypes.POINTER(ctypes.c_float))
    step = 1024
    for start in range(0, len(pcm) + 1, step):
        chunk = pcm[start:start + step]
        if chunk:
            buf = vorbis.vorbis_analysis_buffer(dsp, len(chunk))
            for i, s in enumerate(chunk):
                buf[0][i] = s / 32768.0
        vorbis.vorbis_analysis_wrote(dsp, len(chunk))
        while vorbis.vorbis_analysis_blockout(dsp, block) == 1:
            vorbis.vorbis_analysis(block, None)
            vorbis.vorbis_bitrate_addblock(block)
            while vorbis.vorbis_bitrate_flushpacket(dsp, packets[3]) == 1:
                libogg.ogg_stream_packetin(stream, packets[3])
                drain(False)
        if not chunk:
            break
    drain(True)
    libogg.ogg_stream_clear(stream)
    vorbis.vorbis_block_clear(block)
    vorbis.vorbis_dsp_clear(dsp)
    vorbis.vorbis_comment_clear(comment)
    vorbis.vorbis_info_clear(info)
    return bytes(out)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def png(side, top, bottom):
    import zlib
    rows = b""
    for y in range(side):
        t = y / (side - 1)
        colour = bytes(int(a + (b - a) * t) for a, b in zip(top, bottom))
        rows += b"\x00" + colour * side
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def id3(title, artist, album, cover):
    def frame(name, data):
        return name + struct.pack(">I", len(data)) + b"\x00\x00" + data
    def text(value):
        return b"\x01" + value.encode("utf-16")  # UTF-16 with its byte order mark
    body = frame(b"TIT2", text(title)) + frame(b"TPE1", text(artist)) + frame(b"TALB", text(album))
    body += frame(b"APIC", b"\x00image/png\x00\x03\x00" + cover)
    size = len(body)
    syncsafe = bytes([(size >> 21) & 0x7f, (size >> 14) & 0x7f, (size >> 7) & 0x7f, size & 0x7f])
    return b"ID3\x03\x00\x00" + syncsafe + body


TAGS = {
    "Song.MP3": ("باران پاییزی", "سیما", "پاییز", ((40, 90, 160), (230, 140, 60))),
    "x.txt.mp3": ("Night Road", "The Lanterns", "City Lights", ((20, 20, 60), (200, 60, 120))),
    "nested/100% #1?.mp3": ("گل‌های رنگارنگ", "سیما", "پاییز", ((40, 90, 160), (230, 140, 60))),
}


def main():
    args = sys.argv[1:]
    tagged = "--tags" in args
    args = [a for a in args if a != "--tags"]
    if len(args) != 1:
        sys.exit(__doc__)
    root = os.path.abspath(args[0])
    outside = root + "-outside"
    files = [
        ("Song.MP3", "mp3", 2.0, 440.0),
        ("b.WAV", "wav", 1.0, 523.25),
        ("x.txt.mp3", "mp3", 1.0, 392.0),
        ("nested/سلام دنیا.wav", "wav", 1.5, 330.0),
        ("nested/100% #1?.mp3", "mp3", 3.0, 294.0),
        ("nested/deeper/tone.ogg", "ogg", 2.5, 261.6),
    ]
    encoders = {"wav": wav, "mp3": mp3, "ogg": ogg}
    for relative, kind, seconds, freq in files:
        try:
            data = encoders[kind](tone(seconds, freq))
            if tagged and relative in TAGS:
                title, artist, album, colours = TAGS[relative]
                data = id3(title, artist, album, png(96, *colours)) + data
        except (OSError, RuntimeError, AttributeError) as e:
            print(f"make_music_folder: no {kind} encoder ({e}); {relative} left out", file=sys.stderr)
            continue
        write(os.path.join(root, relative), data)
        print(f"{relative}\t{int(seconds * 1000)}")
    write(os.path.join(root, "notes.txt"), "not a song\n".encode())
    write(os.path.join(root, ".mp3"), wav(tone(1.0, 440.0)))
    write(os.path.join(root, "x.mp3.txt"), b"text\n")
    write(os.path.join(root, "broken.mp3"), b"this is not audio at all\n" * 40)
    write(os.path.join(outside, "far.mp3"), wav(tone(1.0, 440.0)))
    for link, target in ((os.path.join(root, "link.mp3"), os.path.join(root, "Song.MP3")),
                         (os.path.join(root, "linked"), outside)):
        if not os.path.lexists(link):
            os.symlink(target, link)


if __name__ == "__main__":
    main()
