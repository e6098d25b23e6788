#!/usr/bin/env python3
# Writes a GDSII layout of long wires crossing each other, for checking what the wire trace set-up
# counts against what it holds with `quillane_bench trace`:
#   GRID - N first-metal wires (layer 8) running left to right and N second-metal wires (layer 10)
#          running bottom to top, each across the whole structure (100 nm wide at a pitch of 200 nm
#          unless --width and --pitch say otherwise), and a first via (layer 19, half a wire wide,
#          in its middle) where wire k of one layer crosses wire k of the other, for every STEP-th k.
# Roles to trace it with: ME1=8,VIA1=19,ME2=10; wire k of the first metal lies at
# y = PITCH k + (PITCH - WIDTH) / 2 (200 k + 50 by default).
# For the layer compare: --shift DY moves every first-metal wire DY units up; --mesh puts the wires
# of both directions on layer 8 (no vias), --only-second writes the second-metal wires alone.
# Usage: make-wire-grid-gds.py OUT [N] [STEP] [--pitch P] [--width W] [--shift DY | --mesh | --only-second]
#        (defaults 100000 and 1; database unit 1 nm)
import importlib.util
import os
import sys

# The record writers of the ring-layout script.
_ring_spec = importlib.util.spec_from_file_location("make_ring_gds", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-ring-gds.py"))
_ring = importlib.util.module_from_spec(_ring_spec)
_ring_spec.loader.exec_module(_ring)
record, text, int16, real8, boundary = _ring.record, _ring.text, _ring.int16, _ring.real8, _ring.boundary

METAL1, VIA1, METAL2 = 8, 19, 10
PITCH, WIDTH = 200, 100


def rectangle(layer, x0, y0, x1, y1):
    return boundary(layer, [(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)])


def main():
    args = sys.argv[1:]
    shift, mesh, only_second, pitch, width = 0, False, False, PITCH, WIDTH
    try:
        if "--shift" in args:
            at = args.index("--shift")
            shift = int(args[at + 1])
            del args[at:at + 2]
        if "--pitch" in args:
            at = args.index("--pitch")
            pitch = int(args[at + 1])
            del args[at:at + 2]
        if "--width" in args:
            at = args.index("--width")
            width = int(args[at + 1])
            del args[at:at + 2]
        if "--mesh" in args:
            args.remove("--mesh")
            mesh = True
        if "--only-second" in args:
            args.remove("--only-second")
            only_second = True
        n = int(args[1]) if len(args) > 1 else 100000
        step = int(args[2]) if len(args) > 2 else 1
    except (ValueError, IndexError):
        n = step = 0
    if len(args) < 1 or len(args) > 3:
        sys.stderr.write("usage: make-wire-grid-gds.py OUT [N] [STEP] [--pitch P] [--width W] [--shift DY | --mesh | --only-second]\n")
        return 2
    if n < 1 or n > 1000000 or step < 1:
        sys.stderr.write("error: N must be 1..1000000 and STEP at least 1\n")
        return 2
    if width < 2 or pitch <= width or n * pitch > 2**31 - 1:
        sys.stderr.write("error: the width must be 2 at least and below the pitch, and N wires at that pitch within 2^31 units\n")
        return 2
    length = n * pitch
    cut = width // 2
    date = int16(0x05, *([2024, 1, 1, 0, 0, 0] * 2))
    parts = [int16(0x00, 600), int16(0x01, *([2024, 1, 1, 0, 0, 0] * 2)), text(0x02, "WIREGRID"),
             record(0x03, 0x05, real8(1e-3) + real8(1e-9)), date, text(0x06, "GRID")]
    for k in range(n):
        low = k * pitch + (pitch - width) // 2
        if not only_second:
            parts.append(rectangle(METAL1, 0, low + shift, length, low + shift + width))
        parts.append(rectangle(METAL1 if mesh else METAL2, low, 0, low + width, length))
    for k in range(0, n if not (mesh or only_second) else 0, step):
        low = k * pitch + (pitch - cut) // 2
        parts.append(rectangle(VIA1, low, low, low + cut, low + cut))
    parts += [record(0x07, 0x00), record(0x04, 0x00)]
    with open(args[0], "wb") as f:
        f.write(b"".join(parts))
    sys.stdout.write("%s: %d + %d wires %d nm long\n" % (args[0], 0 if only_second else n, n, length))
    return 0


if __name__ == "__main__":
    sys.exit(main())
