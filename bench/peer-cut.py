# The cut of `quillane_bench cut` done by the peer viewer of ../shared/tools/peer-bench.sh, for
# timings and covered lengths side by side. Per layer number: the shapes of all datatypes that
# touch the line (through the whole hierarchy), merged, cut by the line; prints cut_ms (after
# the file is read) and one "covered LAYER LENGTH" line per layer (database units).
#
# Run with the peer in batch mode:
#   klayout -b -r bench/peer-cut.py -rd fn=FILE [-rd structure=NAME] [-rd line="X1 Y1 X2 Y2"]
# Without a structure: the top cell with the most shapes below it. Without a line: horizontal
# through the middle of the cell's box, edge to edge.
import time

import pya

layout = pya.Layout()
layout.read(fn)  # noqa: F821 (given with -rd)

try:
    name = structure  # noqa: F821
except NameError:
    name = ""
if name:
    cell = layout.cell(name)
else:
    tops = list(layout.each_top_cell())
    cell = max((layout.cell(i) for i in tops), key=lambda c: sum(1 for _ in c.begin_shapes_rec(0))) if len(tops) > 1 else layout.cell(tops[0])

box = cell.bbox()
try:
    x1, y1, x2, y2 = (int(v) for v in line.split())  # noqa: F821
except NameError:
    middle = (box.bottom + box.top) // 2
    x1, y1, x2, y2 = box.left, middle, box.right, middle

t0 = time.time()
search = pya.Box(min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2))
cut = pya.Edges([pya.Edge(x1, y1, x2, y2)])
regions = {}
for info in layout.layer_infos():
    index = layout.layer(info)
    shapes = pya.Region(cell.begin_shapes_rec_touching(index, search))
    if not shapes.is_empty():
        regions.setdefault(info.layer, pya.Region()).insert(shapes)
covered = {}
for layer, region in regions.items():
    length = sum(e.length() for e in cut.inside_part(region.merged()))
    if length > 0:
        covered[layer] = length
t1 = time.time()
print("cut_ms %d" % ((t1 - t0) * 1000))
for layer in sorted(covered):
    print("covered %d %d" % (layer, covered[layer]))
