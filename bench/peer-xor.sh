#!/usr/bin/env bash
# Times the peer layout viewer's batch exclusive-or of two layouts, layer by layer, as our reader
# files shapes: datatypes merged, layer 0 with layer 256, layers above 256 left out. Prints the
# net area of each layer's exclusive-or in square database units ("layer N xor_area A", N as our
# layer list shows it) and the medians of RUNS runs of reading both files and of the
# exclusive-or. Each file's top structure (the largest when there are several) is used. --peak
# adds the peak resident memory of the last run ("peak_kb K").
# Usage: peer-xor.sh [--peak] FILE0 FILE1 [RUNS]   (RUNS defaults to 3)
set -euo pipefail
peak=0
if [ "${1:-}" = --peak ]; then peak=1; shift; fi
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: peer-xor.sh [--peak] FILE0 FILE1 [RUNS]" >&2
  exit 2
fi
f0=$(readlink -f "$1"); f1=$(readlink -f "$2"); runs=${3:-3}
case $runs in ''|*[!0-9]*|0) echo "error: RUNS must be a positive integer" >&2; exit 2 ;; esac
[ -r "$f0" ] && [ -r "$f1" ] || { echo "error: cannot read $f0 or $f1" >&2; exit 1; }
if ! command -v klayout >/dev/null; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq klayout >/dev/null
fi
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/xor.py" <<'PY'
import pya, time
def slot_number(layer):
    if layer == 0: return 256
    if 1 <= layer <= 256: return layer
    return None
def top(ly):
    tops = list(ly.top_cells())
    return max(tops, key=lambda c: c.bbox().width() * c.bbox().height())
t0 = time.time()
lys = [pya.Layout(), pya.Layout()]
lys[0].read(f0); lys[1].read(f1)
t1 = time.time()
regions = [{}, {}]
for k in range(2):
    cell = top(lys[k])
    for li in lys[k].layer_indexes():
        n = slot_number(lys[k].get_info(li).layer)
        if n is None: continue
        regions[k].setdefault(n, pya.Region()).insert(pya.Region(cell.begin_shapes_rec(li)))
areas = {}
for n in sorted(set(regions[0]) | set(regions[1])):
    a = regions[0].get(n, pya.Region()); b = regions[1].get(n, pya.Region())
    areas[n] = (a ^ b).area()
t2 = time.time()
for n in sorted(areas):
    print("layer %d xor_area %d" % (n, areas[n]))
print("read_ms %d" % ((t1 - t0) * 1000))
print("xor_ms %d" % ((t2 - t1) * 1000))
PY
measure=()
[ "$peak" = 1 ] && measure=(/usr/bin/time -f %M -o "$tmp/peak_kb")
for i in $(seq "$runs"); do
  "${measure[@]}" klayout -b -r "$tmp/xor.py" -rd f0="$f0" -rd f1="$f1" >"$tmp/run$i"
done
grep '^layer ' "$tmp/run$runs"
for key in read_ms xor_ms; do
  printf '%s %s\n' "$key" "$(grep -h "^$key " "$tmp"/run* | awk '{print $2}' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')"
done
if [ "$peak" = 1 ]; then
  printf 'peak_kb %s\n' "$(tail -n 1 "$tmp/peak_kb")"
fi
