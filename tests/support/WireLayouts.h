#pragma once
// Layouts for the wire trace whose shapes each cover many cells of its indexes, on first metal
// (layer 8), first via (layer 19) and second metal (layer 10). Each has its top structure TOP.
#include "layoutdb/ViaCells.h"

#include <QByteArray>

// n first-metal wires running left to right and n second-metal wires running bottom to top, each
// across the whole structure at a pitch of 200 (wire k of the first metal from y = 200 k + 50 to
// 200 k + 150), and a first via where wire k of one crosses wire k of the other (the layout of
// bench/make-wire-grid-gds.py, smaller).
QByteArray LongWires(int n);

// A power grid of n rails 200 wide each way at a pitch of 1000 (first metal left to right, second
// metal bottom to top) with a 4 x 4 block of vias at every crossing, and small first-metal boxes
// between the rails.
QByteArray PowerGrid(int n);

// n first-metal combs one above the other at a pitch of 2400, each a base across the whole
// structure with 50 teeth standing on it (CombOutline at 20 times its size), and a second-metal
// box on the first tooth of each.
QByteArray Combs(int n);

// Layers that grow in the order the wire trace set-up takes them: n first-metal wires left to
// right at a pitch of 400, 2n second-metal wires bottom to top at a pitch of 200, each across the
// whole structure as in LongWires, and 4n first vias along the diagonal at a pitch of 100.
QByteArray GrowingLayers(int n);

// The roles of the three metal and via layers above.
TWireRoles WireLayoutRoles();
