#!/usr/bin/env bash
# Makes a copy of a layout with a structure TURNED added that places the given structure (the
# largest by default) turned by 180 degrees within its own box, for timing the Boolean compare when
# nearly everything differs: compare FILE STRUCTURE against OUT TURNED. Needs the Debian package
# klayout, used here only to read and write the file.
# Usage: make-turned-copy.sh IN OUT [STRUCTURE]
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: make-turned-copy.sh IN OUT [STRUCTURE]" >&2
  exit 2
fi
in=$(readlink -f "$1"); out=$2; name=${3:-}
[ -r "$in" ] || { echo "error: cannot read $in" >&2; exit 1; }
if ! command -v klayout >/dev/null; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq klayout >/dev/null
fi
script=$(mktemp --suffix=.py)
trap 'rm -f "$script"' EXIT
cat >"$script" <<'PY'
import pya
ly = pya.Layout(); ly.read(src)
if name:
    cell = ly.cell(name)
else:
    cell = max(ly.top_cells(), key=lambda c: c.bbox().width() * c.bbox().height())
box = cell.bbox()
turned = ly.create_cell("TURNED")
# Turned by 180 degrees about the box's centre: (x, y) -> (left + right - x, bottom + top - y).
turned.insert(pya.CellInstArray(cell.cell_index(), pya.Trans(pya.Trans.R180, box.left + box.right, box.bottom + box.top)))
ly.write(out)
PY
klayout -b -r "$script" -rd src="$in" -rd out="$out" -rd name="$name"
