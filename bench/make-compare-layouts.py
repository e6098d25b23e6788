#!/usr/bin/env python3
# Writes two GDSII layouts to compare with `quillane_bench compare OUT0 OUT1 --mode 2` (window 0 is
# OUT0, window 1 OUT1), one family of Boolean work at a time. All shapes lie on layer 8 in one
# structure TOP; database unit 1 nm, user unit 1e-3. SIZE is N:
#   dense          each window N shared rectangles and N/2 of its own, 1..40 units a side, over a
#                  square of 2/3 their total area (one region across the square, few islands)
#   dense-diamonds as dense, with every tenth shape of a window's own a 45-degree diamond (r 1..20)
#   circles        N overlapping 64-sided circles (radius 500..1500), in window 1 one unit larger
#   circle-squares one circle of 10 N points cut into sectors, against N squares (20 units) in it
#   comb           a comb of N teeth (100 wide, 100 apart, 2000 long), in pieces of at most 8000
#                  points that abut, against N squares (50 units) scattered over it
#   wire-grid      a mesh of N + N wires (as make-wire-grid-gds.py --mesh), against one 100 x 100
#                  square over the corner of the middle crossing and the hole beside it
#   sparse         N rectangles (10..200 units a side) covering 1 % of a square, in window 1 with
#                  1 % of them moved by one unit
# Random kinds use a fixed seed unless --seed is given.
# Usage: make-compare-layouts.py KIND SIZE OUT0 OUT1 [--seed S]
import importlib.util
import math
import os
import random
import sys


def _load(name, file_name):
    spec = importlib.util.spec_from_file_location(name, os.path.join(os.path.dirname(os.path.abspath(__file__)), file_name))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


# The record writers of the ring-layout script, the wires of the wire-grid script.
_ring = _load("make_ring_gds", "make-ring-gds.py")
_grid = _load("make_wire_grid_gds", "make-wire-grid-gds.py")
record, text, int16, real8, boundary = _ring.record, _ring.text, _ring.int16, _ring.real8, _ring.boundary

LAYER = 8
# Points one BOUNDARY is kept to (one XY record holds at most 8191).
MAX_POINTS = 8000
USAGE = "usage: make-compare-layouts.py KIND SIZE OUT0 OUT1 [--seed S]\n"


def rectangle(x0, y0, x1, y1):
    return _grid.rectangle(LAYER, x0, y0, x1, y1)


def polygon(points):
    # Closed by repeating the first point, as GDSII wants.
    return boundary(LAYER, points + [points[0]])


def random_rectangles(rng, count, low, high, side):
    # `count` rectangles low..high units a side, lying wholly within [0, side] squared.
    shapes = []
    for _ in range(count):
        w, h = rng.randint(low, high), rng.randint(low, high)
        x, y = rng.randint(0, max(0, side - w)), rng.randint(0, max(0, side - h))
        shapes.append((x, y, x + w, y + h))
    return shapes


def dense(n, rng, diamonds):
    own = n // 2
    mean_side = (1 + 40) / 2
    # A window's rectangles add up to 1.5 times the square's area: at 1 time the largest connected
    # region holds only about half of them, at 1.5 times all but a few percent.
    # Never smaller than twice the largest shape, so that every shape fits in it.
    side = max(80, int(math.sqrt((n + own) * mean_side * mean_side / 1.5)))
    shared = [rectangle(*r) for r in random_rectangles(rng, n, 1, 40, side)]
    windows = []
    for _ in range(2):
        shapes = list(shared)
        for k, r in enumerate(random_rectangles(rng, own, 1, 40, side)):
            if diamonds and k % 10 == 0:
                radius = rng.randint(1, 20)
                x, y = rng.randint(radius, side - radius), rng.randint(radius, side - radius)
                shapes.append(polygon([(x - radius, y), (x, y - radius), (x + radius, y), (x, y + radius)]))
            else:
                shapes.append(rectangle(*r))
        windows.append(shapes)
    return windows, "square side %d" % side


def circle_points(cx, cy, radius, count):
    return [(round(cx + radius * math.cos(2 * math.pi * k / count)), round(cy + radius * math.sin(2 * math.pi * k / count)))
            for k in range(count)]


def circles(n, rng):
    # A circle of mean radius 1000 meets another whose centre lies within about 2000; over a
    # square of side 1800 sqrt(N) each circle meets about four others.
    side = int(1800 * math.sqrt(n))
    centres = [(rng.randint(0, side), rng.randint(0, side), rng.randint(500, 1500)) for _ in range(n)]
    windows = [[polygon(circle_points(x, y, r + grow, 64)) for x, y, r in centres] for grow in (0, 1)]
    return windows, "centres over square side %d" % side


def circle_squares(n, rng):
    points = 10 * n
    # About 10 units between the circle's points, so that no two round to the same point.
    radius = max(16 * n, 2000)
    arc = circle_points(0, 0, radius, points)
    arc.append(arc[0])
    # Sectors from the centre, each with its own share of the arc and both its ends.
    per_sector = MAX_POINTS - 3
    sectors = -(-points // per_sector)
    bounds = [points * k // sectors for k in range(sectors + 1)]
    circle = [polygon([(0, 0)] + arc[bounds[k]:bounds[k + 1] + 1]) for k in range(sectors)]
    squares = []
    reach = 0.9 * radius - 20
    while len(squares) < n:
        x, y = rng.uniform(-reach, reach), rng.uniform(-reach, reach)
        if x * x + y * y <= reach * reach:
            x, y = int(x), int(y)
            squares.append(rectangle(x, y, x + 20, y + 20))
    return [circle, squares], "radius %d, %d points in %d sectors" % (radius, points, sectors)


TOOTH_WIDTH, TOOTH_GAP, TOOTH_LENGTH, SPINE = 100, 100, 2000, 200


def comb(n, rng):
    pitch = TOOTH_WIDTH + TOOTH_GAP
    width = (n - 1) * pitch + TOOTH_WIDTH
    # Four points a tooth and four for the spine's ends: pieces cut in the middle of a gap.
    pieces = -(-(4 * n + 4) // (MAX_POINTS - 1))
    cuts = [n * k // pieces for k in range(pieces + 1)]
    teeth_pieces = []
    for k in range(pieces):
        first, end = cuts[k], cuts[k + 1]
        left = 0 if first == 0 else first * pitch - TOOTH_GAP // 2
        right = width if end == n else end * pitch - TOOTH_GAP // 2
        points = [(left, 0), (right, 0), (right, SPINE)]
        for tooth in range(end - 1, first - 1, -1):
            x = tooth * pitch
            points += [(x + TOOTH_WIDTH, SPINE), (x + TOOTH_WIDTH, SPINE + TOOTH_LENGTH), (x, SPINE + TOOTH_LENGTH), (x, SPINE)]
        points.append((left, SPINE))
        # The outer teeth stand on the spine's ends.
        points = [p for i, p in enumerate(points) if i == 0 or p != points[i - 1]]
        if points[-1] == points[0]:
            points.pop()
        teeth_pieces.append(polygon(points))
    height = SPINE + TOOTH_LENGTH
    squares = []
    for _ in range(n):
        x, y = rng.randint(0, width - 50), rng.randint(0, height - 50)
        squares.append(rectangle(x, y, x + 50, y + 50))
    return [teeth_pieces, squares], "%d teeth in %d pieces, %d x %d" % (n, pieces, width, height)


def wire_grid(n, rng):
    length = n * _grid.PITCH
    wires = []
    for k in range(n):
        low = k * _grid.PITCH + (_grid.PITCH - _grid.WIDTH) // 2
        wires.append(rectangle(0, low, length, low + _grid.WIDTH))
        wires.append(rectangle(low, 0, low + _grid.WIDTH, length))
    # A quarter on the crossing of the middle wires, half on the wires, a quarter on the hole.
    corner = (n // 2) * _grid.PITCH + _grid.PITCH // 2
    return [wires, [rectangle(corner, corner, corner + 100, corner + 100)]], "%d + %d wires %d long" % (n, n, length)


def sparse(n, rng):
    mean_side = (10 + 200) / 2
    side = int(math.sqrt(n * mean_side * mean_side / 0.01))
    shapes = random_rectangles(rng, n, 10, 200, side)
    moved = list(shapes)
    for k in rng.sample(range(n), n // 100):
        dx, dy = rng.choice([(1, 0), (-1, 0), (0, 1), (0, -1)])
        x0, y0, x1, y1 = moved[k]
        moved[k] = (x0 + dx, y0 + dy, x1 + dx, y1 + dy)
    return [[rectangle(*r) for r in shapes], [rectangle(*r) for r in moved]], "square side %d, %d moved" % (side, n // 100)


KINDS = {
    "dense": lambda n, rng: dense(n, rng, False),
    "dense-diamonds": lambda n, rng: dense(n, rng, True),
    "circles": circles,
    "circle-squares": circle_squares,
    "comb": comb,
    "wire-grid": wire_grid,
    "sparse": sparse,
}


def write_layout(path, shapes):
    date = int16(0x05, *([2024, 1, 1, 0, 0, 0] * 2))
    parts = [int16(0x00, 600), int16(0x01, *([2024, 1, 1, 0, 0, 0] * 2)), text(0x02, "COMPARE"),
             record(0x03, 0x05, real8(1e-3) + real8(1e-9)), date, text(0x06, "TOP")]
    parts += shapes
    parts += [record(0x07, 0x00), record(0x04, 0x00)]
    data = b"".join(parts)
    with open(path, "wb") as f:
        f.write(data)
    return len(data)


def main():
    args = sys.argv[1:]
    seed = 1
    try:
        if "--seed" in args:
            at = args.index("--seed")
            seed = int(args[at + 1])
            del args[at:at + 2]
        n = int(args[1]) if len(args) == 4 else 0
    except (ValueError, IndexError):
        n = 0
    if len(args) != 4 or args[0] not in KINDS or n < 1 or n > 10000000:
        sys.stderr.write(USAGE)
        sys.stderr.write("KIND is one of %s; SIZE is 1..10000000\n" % ", ".join(KINDS))
        return 2
    kind, out = args[0], args[2:4]
    windows, detail = KINDS[kind](n, random.Random(seed))
    sizes = [write_layout(path, shapes) for path, shapes in zip(out, windows)]
    sys.stdout.write("%s N=%d seed %d: %s %d shapes %d bytes, %s %d shapes %d bytes; %s\n"
                     % (kind, n, seed, out[0], len(windows[0]), sizes[0], out[1], len(windows[1]), sizes[1], detail))
    return 0


if __name__ == "__main__":
    sys.exit(main())
