#!/usr/bin/env python3
# Writes a GDSII layout that piles many-vertex polygons on the same tiles, for timing and checking
# the drawing of `quillane_bench draw`:
#   RING - RINGS concentric rings on layer 1, 1.5 um apart, each one polygon of 2000 vertices (an
#          annulus 1 um wide cut open along the positive x axis), the outer one 100 um across;
#   TOP  - RING placed PLACEMENTS times at the same point, a 15 x 15 um square on layer 2 and one on
#          layer 3 lying across the rings, and a path 1 um wide, 80 um long on layer 3 along the
#          bottom of the outer ring.
# Placed once or many times over itself, the rings cover the same pixels, so the pictures agree.
# Usage: make-ring-gds.py OUT [PLACEMENTS] [RINGS]   (defaults 3000 and 1, RINGS up to 30;
# database unit 1 nm)
import math
import struct
import sys


def real8(value):
    # GDSII eight-byte real: sign, excess-64 base-16 exponent, 56-bit mantissa.
    if value == 0:
        return bytes(8)
    sign = 0x80 if value < 0 else 0
    value = abs(value)
    exponent = 64
    while value >= 1:
        value /= 16
        exponent += 1
    while value < 1 / 16:
        value *= 16
        exponent -= 1
    mantissa = int(round(value * (1 << 56)))
    if mantissa >= 1 << 56:
        mantissa >>= 4
        exponent += 1
    return bytes([sign | exponent]) + mantissa.to_bytes(7, "big")


def record(kind, data_type, payload=b""):
    return struct.pack(">HBB", 4 + len(payload), kind, data_type) + payload


def text(kind, value):
    raw = value.encode("ascii")
    if len(raw) % 2:
        raw += b"\0"
    return record(kind, 0x06, raw)


def int16(kind, *values):
    return record(kind, 0x02, struct.pack(">%dh" % len(values), *values))


def xy(points):
    flat = [c for p in points for c in p]
    return record(0x10, 0x03, struct.pack(">%di" % len(flat), *flat))


def boundary(layer, points):
    return record(0x08, 0x00) + int16(0x0D, layer) + int16(0x0E, 0) + xy(points) + record(0x11, 0x00)


def path(layer, width, points):
    return (record(0x09, 0x00) + int16(0x0D, layer) + int16(0x0E, 0) + record(0x0F, 0x03, struct.pack(">i", width)) + xy(points)
            + record(0x11, 0x00))


def square(layer, x, y, side):
    return boundary(layer, [(x, y), (x + side, y), (x + side, y + side), (x, y + side), (x, y)])


def ring(outer, inner, vertices):
    # The outer circle counter-clockwise, then the inner one back: one polygon of `vertices`
    # points (closing point not counted), open along the positive x axis.
    half = vertices // 2
    points = [(round(outer * math.cos(2 * math.pi * k / (half - 1))), round(outer * math.sin(2 * math.pi * k / (half - 1))))
              for k in range(half)]
    points += [(round(inner * math.cos(2 * math.pi * k / (half - 1))), round(inner * math.sin(2 * math.pi * k / (half - 1))))
               for k in range(half - 1, -1, -1)]
    return points + [points[0]]


def main():
    if len(sys.argv) < 2 or len(sys.argv) > 4:
        sys.stderr.write("usage: make-ring-gds.py OUT [PLACEMENTS] [RINGS]\n")
        return 2
    try:
        placements = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
        rings = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    except ValueError:
        placements = rings = 0
    if placements < 1 or rings < 1 or rings > 30:
        sys.stderr.write("error: PLACEMENTS must be at least 1 and RINGS 1..30\n")
        return 2
    out = [int16(0x00, 600), int16(0x01, *([2024, 1, 1, 0, 0, 0] * 2)), text(0x02, "RINGS"),
           record(0x03, 0x05, real8(0.001) + real8(1e-9))]
    date = int16(0x05, *([2024, 1, 1, 0, 0, 0] * 2))
    out += [date, text(0x06, "RING")]
    for k in range(rings):
        outer = 50000 - k * 1500
        out.append(boundary(1, ring(outer, outer - 1000, 2000)))
    out.append(record(0x07, 0x00))
    out += [date, text(0x06, "TOP")]
    sref = record(0x0A, 0x00) + text(0x12, "RING") + xy([(0, 0)]) + record(0x11, 0x00)
    out.append(sref * placements)
    out.append(square(2, 30000, 30000, 15000))
    out.append(square(3, -45000, -45000, 15000))
    out.append(path(3, 1000, [(-40000, -49500), (40000, -49500)]))
    out.append(record(0x07, 0x00))
    out.append(record(0x04, 0x00))
    with open(sys.argv[1], "wb") as f:
        f.write(b"".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
