#!/usr/bin/env python3
# Writes a copy of a GDSII layout with one structure added on top: an N x N array (AREF) of the
# file's largest structure (the most shapes once flattened), its pitch the placed box of that
# structure plus 2 um (in database units of 1 nm: 2000) each way, for timing and checking the
# memory of the analyses with `quillane_bench trace` and `quillane_bench compare`.
# The new structure is named ARRAY_NxN and is the file's largest afterwards.
# Usage: make-array-gds.py IN OUT N   (N from 1 to 64)
import importlib.util
import os
import struct
import sys

GAP = 2000


def records(data):
    at = 0
    while at + 4 <= len(data):
        length, kind, data_type = struct.unpack(">HBB", data[at:at + 4])
        if length < 4:
            raise ValueError("bad record length at byte %d" % at)
        yield at, kind, data[at + 4:at + length]
        at += length


def real8_value(raw):
    sign = -1 if raw[0] & 0x80 else 1
    exponent = (raw[0] & 0x7F) - 64
    mantissa = int.from_bytes(raw[1:8], "big")
    return sign * mantissa / float(1 << 56) * 16.0 ** exponent


# The record writers of the ring-layout script.
_ring_spec = importlib.util.spec_from_file_location("make_ring_gds", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-ring-gds.py"))
_ring = importlib.util.module_from_spec(_ring_spec)
_ring_spec.loader.exec_module(_ring)
record, text, int16, xy = _ring.record, _ring.text, _ring.int16, _ring.xy


class Structure:
    def __init__(self):
        self.box = None      # own shapes: [minx, miny, maxx, maxy]
        self.shapes = 0
        self.refs = []       # (name, mirror, angle, mag, origin, columns, rows, column step, row step)


def grow(box, x0, y0, x1, y1):
    if box is None:
        return [x0, y0, x1, y1]
    return [min(box[0], x0), min(box[1], y0), max(box[2], x1), max(box[3], y1)]


def read_structures(data):
    structures = {}
    order = []
    current = None
    element = None
    for _, kind, payload in records(data):
        if kind == 0x06:  # STRNAME
            name = payload.rstrip(b"\0").decode("latin-1")
            current = structures.setdefault(name, Structure())
            order.append(name)
        elif kind in (0x08, 0x09, 0x2D):  # BOUNDARY, PATH, BOX
            element = {"kind": "shape", "width": 0}
        elif kind in (0x0A, 0x0B):  # SREF, AREF
            element = {"kind": "ref", "aref": kind == 0x0B, "mirror": False, "angle": 0.0, "mag": 1.0, "colrow": (1, 1)}
        elif kind in (0x0C, 0x15):  # TEXT, NODE
            element = {"kind": "other"}
        elif element is None:
            continue
        elif kind == 0x0F:  # WIDTH
            element["width"] = abs(struct.unpack(">i", payload[:4])[0])
        elif kind == 0x12:  # SNAME
            element["name"] = payload.rstrip(b"\0").decode("latin-1")
        elif kind == 0x1A:  # STRANS
            element["mirror"] = bool(payload[0] & 0x80)
        elif kind == 0x1B:  # MAG
            element["mag"] = real8_value(payload)
        elif kind == 0x1C:  # ANGLE
            element["angle"] = real8_value(payload)
        elif kind == 0x13:  # COLROW
            element["colrow"] = struct.unpack(">hh", payload[:4])
        elif kind == 0x10:  # XY
            n = len(payload) // 8
            element["xy"] = [struct.unpack(">ii", payload[8 * k:8 * k + 8]) for k in range(n)]
        elif kind == 0x11:  # ENDEL
            if element["kind"] == "shape" and element.get("xy"):
                pts = element["xy"]
                half = element["width"] // 2
                current.box = grow(current.box, min(p[0] for p in pts) - half, min(p[1] for p in pts) - half,
                                   max(p[0] for p in pts) + half, max(p[1] for p in pts) + half)
                current.shapes += 1
            elif element["kind"] == "ref" and element.get("xy") and "name" in element:
                pts = element["xy"]
                columns, rows = element["colrow"] if element["aref"] else (1, 1)
                step_c = step_r = (0, 0)
                if element["aref"] and len(pts) >= 3 and columns > 0 and rows > 0:
                    step_c = ((pts[1][0] - pts[0][0]) / columns, (pts[1][1] - pts[0][1]) / columns)
                    step_r = ((pts[2][0] - pts[0][0]) / rows, (pts[2][1] - pts[0][1]) / rows)
                current.refs.append((element["name"], element["mirror"], element["angle"], element["mag"], pts[0],
                                     columns, rows, step_c, step_r))
            element = None
    return structures, order


def place(mirror, angle, mag, origin, x, y):
    if mirror:
        y = -y
    quarter = int(round(angle / 90.0)) % 4
    for _ in range(quarter):
        x, y = -y, x
    return origin[0] + x * mag, origin[1] + y * mag


def summaries(structures):
    # Flattened shape count and placed box of every structure, children first.
    memo = {}

    def visit(name, depth=0):
        if name in memo:
            return memo[name]
        if depth > 64 or name not in structures:
            return 0, None
        memo[name] = (0, None)  # a cycle counts nothing
        s = structures[name]
        count, box = s.shapes, s.box
        for child, mirror, angle, mag, origin, columns, rows, step_c, step_r in s.refs:
            child_count, child_box = visit(child, depth + 1)
            count += child_count * max(columns, 0) * max(rows, 0)
            if child_box is None or columns <= 0 or rows <= 0:
                continue
            for cx in (child_box[0], child_box[2]):
                for cy in (child_box[1], child_box[3]):
                    px, py = place(mirror, angle, mag, origin, cx, cy)
                    for k in (0, columns - 1):
                        for r in (0, rows - 1):
                            qx = px + k * step_c[0] + r * step_r[0]
                            qy = py + k * step_c[1] + r * step_r[1]
                            box = grow(box, qx, qy, qx, qy)
        memo[name] = (count, box)
        return memo[name]

    return {name: visit(name) for name in structures}


def main():
    if len(sys.argv) != 4:
        sys.stderr.write("usage: make-array-gds.py IN OUT N\n")
        return 2
    try:
        n = int(sys.argv[3])
    except ValueError:
        n = 0
    if n < 1 or n > 64:
        sys.stderr.write("error: N must be 1..64\n")
        return 2
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    structures, order = read_structures(data)
    figures = summaries(structures)
    largest = max(order, key=lambda name: figures[name][0]) if order else None
    if largest is None or figures[largest][1] is None:
        sys.stderr.write("error: the file holds no structure with shapes\n")
        return 1
    box = figures[largest][1]
    pitch_x = int(box[2] - box[0]) + GAP
    pitch_y = int(box[3] - box[1]) + GAP
    end = None
    for at, kind, _ in records(data):
        if kind == 0x04:  # ENDLIB
            end = at
    if end is None:
        sys.stderr.write("error: no ENDLIB record\n")
        return 1
    date = int16(0x05, *([2024, 1, 1, 0, 0, 0] * 2))
    origin = (int(-box[0]), int(-box[1]))
    aref = (record(0x0B, 0x00) + text(0x12, largest) + record(0x13, 0x02, struct.pack(">hh", n, n))
            + xy([origin, (origin[0] + n * pitch_x, origin[1]), (origin[0], origin[1] + n * pitch_y)]) + record(0x11, 0x00))
    top = date + text(0x06, "ARRAY_%dx%d" % (n, n)) + aref + record(0x07, 0x00)
    with open(sys.argv[2], "wb") as f:
        f.write(data[:end] + top + record(0x04, 0x00))
    sys.stdout.write("%s: %d x %d of %s, pitch %d x %d, %d shapes flattened\n"
                     % (sys.argv[2], n, n, largest, pitch_x, pitch_y, figures[largest][0] * n * n))
    return 0


if __name__ == "__main__":
    sys.exit(main())
