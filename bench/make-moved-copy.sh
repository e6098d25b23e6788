#!/usr/bin/env bash
# Makes a copy of a layout with known differences, for timing and checking the layer compare:
# on layers 8, 10 and 19 every STEP-th shape is moved 50 database units in X; on layer 5 every
# (5 x STEP)-th shape is deleted. Shapes are counted per layer across all structures in the
# peer's order. Needs the Debian package klayout, used here only to read and write the file.
# Usage: make-moved-copy.sh IN OUT [STEP]   (STEP defaults to 1000)
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: make-moved-copy.sh IN OUT [STEP]" >&2
  exit 2
fi
in=$(readlink -f "$1"); out=$2; step=${3:-1000}
case $step in ''|*[!0-9]*|0) echo "error: STEP must be a positive integer" >&2; exit 2 ;; esac
[ -r "$in" ] || { echo "error: cannot read $in" >&2; exit 1; }
if ! command -v klayout >/dev/null; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq klayout >/dev/null
fi
script=$(mktemp --suffix=.py)
trap 'rm -f "$script"' EXIT
cat >"$script" <<'PY'
import pya
step = int(step)
ly = pya.Layout(); ly.read(src)
moved = {8: 0, 10: 0, 19: 0}
deleted = {5: 0}
count = {}
for li in ly.layer_indexes():
    layer = ly.get_info(li).layer
    if layer not in moved and layer not in deleted:
        continue
    for cell in ly.each_cell():
        shapes = cell.shapes(li)
        chosen = []
        for s in shapes.each():
            count[layer] = count.get(layer, 0) + 1
            every = step if layer in moved else 5 * step
            if count[layer] % every == 0:
                chosen.append(s)
        for s in chosen:
            if layer in moved:
                s.transform(pya.Trans(50, 0))
                moved[layer] += 1
            else:
                shapes.erase(s)
                deleted[layer] += 1
ly.write(out)
for k, v in sorted(moved.items()):
    print("moved layer %d %d" % (k, v))
for k, v in sorted(deleted.items()):
    print("deleted layer %d %d" % (k, v))
PY
klayout -b -r "$script" -rd src="$in" -rd out="$out" -rd step="$step"
