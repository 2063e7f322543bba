#!/usr/bin/env python3
"""Unpacks a WOFF 1.0 font into the plain TrueType/OpenType file it wraps.

FreeType inflates a WOFF font into a fresh copy every time a face is opened from it; the app ships its icon fonts
unpacked so that a face is read in place. Usage: tools/woff_to_ttf.py in.woff out.ttf
"""
import struct
import sys
import zlib


def unpack(data: bytes) -> bytes:
    if data[:4] != b"wOFF":
        raise SystemExit("not a WOFF 1.0 file")
    flavor, _length, num_tables = struct.unpack(">IIH", data[4:14])
    tables = []
    for i in range(num_tables):
        tag, offset, comp_length, orig_length, checksum = struct.unpack(">4sIIII", data[44 + 20 * i:64 + 20 * i])
        body = data[offset:offset + comp_length]
        if comp_length < orig_length:
            body = zlib.decompress(body)
        if len(body) != orig_length:
            raise SystemExit(f"table {tag!r}: {len(body)} bytes, expected {orig_length}")
        tables.append((tag, checksum, body))
    tables.sort(key=lambda t: t[0])

    entry_selector = max(num_tables.bit_length() - 1, 0)
    search_range = (1 << entry_selector) * 16
    out = bytearray(struct.pack(">IHHHH", flavor, num_tables, search_range, entry_selector,
                                num_tables * 16 - search_range))
    offset = 12 + 16 * num_tables
    bodies = bytearray()
    for tag, checksum, body in tables:
        out += struct.pack(">4sIII", tag, checksum, offset + len(bodies), len(body))
        bodies += body + b"\0" * (-len(body) % 4)
    return bytes(out + bodies)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], "rb") as f:
        font = unpack(f.read())
    with open(sys.argv[2], "wb") as f:
        f.write(font)
