/*
 * Builds GDSII bytes for the wire layouts: each layout puts one shape in each small structure and
 * repeats it across TOP with array references, so a few elements make many wires and vias.
 * WireGrid serves both LongWires and GrowingLayers, which differ only in length and counts.
 */
#include "tests/support/WireLayouts.h"

#include "tests/support/CombOutline.h"
#include "tests/support/GdsBuilder.h"

#include <vector>

namespace {

constexpr uint16_t Metal1 = 8, Via1 = 19, Metal2 = 10;

// A box from (x0, y0) to (x1, y1).
std::vector<GdsBuilder::Point> Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // Five points, the first repeated last to close the ring as GDSII boundaries require.
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// Over a square of side `length`: `rows` first-metal wires left to right and `columns`
// second-metal wires bottom to top, each 100 wide across the whole square, and `vias` first vias
// 50 wide along its diagonal, each spread over the square at an even pitch.
QByteArray WireGrid(int32_t length, int rows, int columns, int vias)
{
    GdsBuilder b;
    b.Begin();
    b.Structure("ROW").BoxElement(Metal1, Box(0, 50, length, 150)).EndStr();
    b.Structure("COLUMN").BoxElement(Metal2, Box(50, 0, 150, length)).EndStr();
    b.Structure("VIA").BoxElement(Via1, Box(75, 75, 125, 125)).EndStr();
    b.Structure("TOP");
    // One column, so only the third point counts: rows step length / rows upward, e.g.
    // LongWires(3) has length 600 and wires 200 apart.
    b.ArefElement("ROW", 1, static_cast<uint16_t>(rows), {0, 0}, {length / rows, 0}, {0, length});
    b.ArefElement("COLUMN", static_cast<uint16_t>(columns), 1, {0, 0}, {length, 0}, {0, length / columns});
    // The column point (length, length) steps each via diagonally by length / vias both ways; with
    // LongWires(3), via 2 spans (475, 475) to (525, 525), inside first-metal wire 2 (y 450 to 550)
    // and second-metal wire 2 (x 450 to 550).
    b.ArefElement("VIA", static_cast<uint16_t>(vias), 1, {0, 0}, {length, length}, {0, length / vias});
    b.EndStr().EndLib();
    return b.Bytes();
}

} // namespace

QByteArray LongWires(int n)
{
    return WireGrid(200 * n, n, n, n);
}

QByteArray PowerGrid(int n)
{
    const int32_t length = 1000 * n;
    GdsBuilder b;
    b.Begin();
    b.Structure("RAIL_X").BoxElement(Metal1, Box(0, 0, length, 200)).EndStr();
    b.Structure("RAIL_Y").BoxElement(Metal2, Box(0, 0, 200, length)).EndStr();
    b.Structure("VIAS");
    // Sixteen 20-wide vias at a pitch of 45 span 20 to 175, inside the 200 by 200 crossing of two
    // rails.
    for (int32_t x = 0; x < 4; ++x)
        for (int32_t y = 0; y < 4; ++y)
            b.BoxElement(Via1, Box(20 + 45 * x, 20 + 45 * y, 40 + 45 * x, 40 + 45 * y));
    b.EndStr();
    b.Structure("CELL").BoxElement(Metal1, Box(300, 300, 400, 700)).BoxElement(Metal1, Box(600, 300, 700, 700)).EndStr();
    const auto count = static_cast<uint16_t>(n);
    b.Structure("TOP");
    b.ArefElement("RAIL_X", 1, count, {0, 0}, {1000, 0}, {0, length});
    b.ArefElement("RAIL_Y", count, 1, {0, 0}, {length, 0}, {0, 1000});
    b.ArefElement("VIAS", count, count, {0, 0}, {length, 0}, {0, length});
    b.ArefElement("CELL", count, count, {0, 0}, {length, 0}, {0, length});
    b.EndStr().EndLib();
    return b.Bytes();
}

QByteArray Combs(int n)
{
    constexpr int teeth = 50;
    GdsBuilder b;
    b.Begin();
    b.Structure("COMB").BoundaryElement(Metal1, CombOutline(teeth, 20)).EndStr();
    b.Structure("PAD").BoxElement(Metal2, Box(50, 1000, 150, 1100)).EndStr();
    const auto count = static_cast<uint16_t>(n);
    b.Structure("TOP");
    // With one column only the row step matters: 2400 n over n rows places the combs 2400 apart.
    b.ArefElement("COMB", 1, count, {0, 0}, {400 * teeth, 0}, {0, 2400 * n});
    b.ArefElement("PAD", 1, count, {0, 0}, {400, 0}, {0, 2400 * n});
    b.EndStr().EndLib();
    return b.Bytes();
}

QByteArray GrowingLayers(int n)
{
    return WireGrid(400 * n, n, 2 * n, 4 * n);
}

TWireRoles WireLayoutRoles()
{
    TWireRoles roles;
    roles.MetalLayerIndex = {Metal1, Metal2, 0, 0, 0};
    roles.ViaLayerIndex = {0, Via1, 0, 0, 0};
    return roles;
}
