#!/usr/bin/env python3
"""Writes a favicon.ico holding the given PNG icons as they are (an ICO entry may be a
whole PNG file).  favicon.py OUT.ico ICON.png..."""
import os
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit("favicon.py: not a PNG file")
    return struct.unpack(">II", data[16:24])


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    images = [open(path, "rb").read() for path in sys.argv[2:]]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for data in images:
        width, height = png_size(data)
        # 256 and more is written as 0.
        out += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(sys.argv[1] + ".part", "wb") as f:
        f.write(out)
    os.replace(sys.argv[1] + ".part", sys.argv[1])


if __name__ == "__main__":
    main()
