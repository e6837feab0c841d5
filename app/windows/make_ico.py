#!/usr/bin/env python3
"""Packs PNG images into one Windows icon file.

    make_ico.py OUT.ico IN-16.png IN-32.png ...

Each image keeps its PNG form inside the icon (Windows reads that since
Vista); the sizes are read from the images themselves."""
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise SystemExit("not a PNG image")
    return struct.unpack(">II", data[16:24])


def main():
    out, images = sys.argv[1], [open(p, "rb").read() for p in sys.argv[2:]]
    images.sort(key=lambda d: png_size(d)[0])
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, body = b"", b""
    for data in images:
        width, height = png_size(data)
        if width > 256 or height > 256:
            raise SystemExit("an icon image is at most 256 pixels wide")
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32,
                               len(data), offset + len(body))
        body += data
    with open(out, "wb") as f:
        f.write(header + entries + body)


main()
