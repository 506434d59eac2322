#!/usr/bin/env python3
"""Draws the launcher's program icon and writes it as a one-image .ico (120 x 120, 32 bpp).

The image is stored PNG-compressed, which Windows reads in icons since Vista: about 2 KB in
the program file instead of 60 KB for the same pixels as a bitmap.

The picture: a rounded dark-blue tile with two opposed orange and teal arrows meeting in
the middle, for two players brought into one match. Drawn with plain arithmetic and
4 x 4 supersampling so that it needs nothing beyond Python's standard library.
"""
import math
import struct
import sys
import zlib

SIZE = 120
SAMPLES = 4


def inside_rounded_rect(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x1 and y0 <= y <= y1


def inside_polygon(x, y, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


# Two arrows: one from the left pointing right (upper), one from the right pointing left (lower).
ARROW_RIGHT = [(18, 34), (70, 34), (70, 20), (100, 46), (70, 72), (70, 58), (18, 58)]
ARROW_LEFT = [(102, 62), (50, 62), (50, 48), (20, 74), (50, 100), (50, 86), (102, 86)]
BACKGROUND_TOP = (28, 42, 74)
BACKGROUND_BOTTOM = (14, 22, 44)
ORANGE = (255, 150, 40)
TEAL = (40, 210, 200)


def sample(x, y):
    """RGBA of one sample point."""
    if not inside_rounded_rect(x, y, 2, 2, SIZE - 2, SIZE - 2, 22):
        return (0, 0, 0, 0)
    if inside_polygon(x, y, ARROW_LEFT):
        return TEAL + (255,)
    if inside_polygon(x, y, ARROW_RIGHT):
        return ORANGE + (255,)
    t = y / SIZE
    rgb = tuple(round(a + (b - a) * t) for a, b in zip(BACKGROUND_TOP, BACKGROUND_BOTTOM))
    return rgb + (255,)


def render():
    pixels = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    r, g, b, a = sample(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if acc[3]:
                rgb = [round(c / acc[3]) for c in acc[:3]]
            else:
                rgb = [0, 0, 0]
            row.append((rgb[0], rgb[1], rgb[2], round(alpha)))
        pixels.append(row)
    return pixels


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filtered_rows(pixels):
    """Each RGBA row with the PNG filter that leaves the smallest residue (a common choice)."""
    stride = SIZE * 4
    previous = bytes(stride)
    out = bytearray()
    for row in pixels:
        raw = bytes(channel for pixel in row for channel in pixel)
        candidates = []
        for kind in range(5):
            line = bytearray(stride)
            for i in range(stride):
                left = raw[i - 4] if i >= 4 else 0
                up = previous[i]
                up_left = previous[i - 4] if i >= 4 else 0
                predictor = (0, left, up, (left + up) // 2, paeth(left, up, up_left))[kind]
                line[i] = (raw[i] - predictor) & 0xFF
            cost = sum(v if v < 128 else 256 - v for v in line)
            candidates.append((cost, kind, line))
        _, kind, line = min(candidates, key=lambda c: (c[0], c[1]))
        out.append(kind)
        out += line
        previous = raw
    return bytes(out)


def png_bytes(pixels):
    # 8 bits per channel, colour type 6 (RGBA): the 32 bits per pixel of the icon. No time or
    # text chunks, so the same drawing always gives the same bytes.
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
            + png_chunk(b"IDAT", zlib.compress(filtered_rows(pixels), 9))
            + png_chunk(b"IEND", b""))


def ico_bytes(pixels):
    image = png_bytes(pixels)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "launcher.ico"
    with open(out, "wb") as f:
        f.write(ico_bytes(render()))


if __name__ == "__main__":
    main()
