#!/usr/bin/env python3
"""Writes the seed corpus of the DDS loader's fuzz target (corpus/dds_loader/): small files of
every accepted kind, with and without level chains, and one of each refusal."""
import os
import struct
import sys

LEVEL_COUNT_FLAG = 0x20000
DEPTH_FLAG = 0x800000


def header(width, height, levels=0, flags=0x1007, fmt_flags=0x4, fourcc=b"DXT1", bits=0,
           masks=(0, 0, 0, 0), caps2=0, depth=0, size=124, fmt_size=32):
    if levels:
        flags |= LEVEL_COUNT_FLAG
    body = struct.pack("<7I", size, flags, height, width, 0, depth, levels)
    body += b"\0" * 44
    body += struct.pack("<2I4s5I", fmt_size, fmt_flags, fourcc, bits, *masks)
    body += struct.pack("<4I", 0x1000, caps2, 0, 0) + b"\0" * 4
    assert len(body) == 124
    return b"DDS " + body


def level_bytes(width, height, levels, block_side, block_bytes):
    total = 0
    for k in range(max(levels, 1)):
        w, h = max(width >> k, 1), max(height >> k, 1)
        total += ((w + block_side - 1) // block_side) * ((h + block_side - 1) // block_side) * block_bytes
    return total


def pattern(n):
    return bytes((i * 37 + 11) & 0xFF for i in range(n))


def dxt(width, height, levels, code):
    block = 8 if code == b"DXT1" else 16
    return header(width, height, levels, fourcc=code) + pattern(level_bytes(width, height, levels, 4, block))


def rgb(width, height, levels, alpha):
    masks = (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000 if alpha else 0)
    head = header(width, height, levels, fmt_flags=0x41 if alpha else 0x40, fourcc=b"\0\0\0\0",
                  bits=32, masks=masks)
    return head + pattern(level_bytes(width, height, levels, 1, 4))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    files = {
        "dxt1_8x8.dds": dxt(8, 8, 0, b"DXT1"),
        "dxt1_16x8_chain.dds": dxt(16, 8, 5, b"DXT1"),
        "dxt1_5x3.dds": dxt(5, 3, 0, b"DXT1"),
        "dxt5_4x4.dds": dxt(4, 4, 0, b"DXT5"),
        "dxt5_32x32_chain.dds": dxt(32, 32, 6, b"DXT5"),
        "argb_4x2.dds": rgb(4, 2, 0, True),
        "xrgb_3x3_chain.dds": rgb(3, 3, 2, False),
        "dxt1_truncated.dds": dxt(8, 8, 0, b"DXT1")[:-1],
        "dxt3_refused.dds": header(4, 4, fourcc=b"DXT3") + pattern(16),
        "cube_refused.dds": header(4, 4, caps2=0xFE00) + pattern(48),
        "volume_refused.dds": header(4, 4, flags=0x1007 | DEPTH_FLAG, depth=2) + pattern(16),
        "too_many_levels.dds": dxt(4, 4, 4, b"DXT1"),
        "zero_width.dds": header(0, 4) + pattern(8),
        "bad_header_size.dds": header(4, 4, size=120) + pattern(8),
        "short.dds": b"DDS " + b"\0" * 20,
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else
         os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "dds_loader"))
