#pragma once
// Via and contact cells: leaf structures that join two wiring layers through several parallel
// cuts. The wire trace needs only one cut of such a cell.
#include "layoutdb/GDSConst.h"

#include <array>

struct TMainFormData;

// The layers that play the wire roles, each a layer slot + 1, 0 when no layer has the role.
struct TWireRoles {
    std::array<int16_t, 2> PolyLayerIndex{};   // PLY1, PLY2
    std::array<int16_t, 5> MetalLayerIndex{};  // ME1 .. ME5
    std::array<int16_t, 5> ViaLayerIndex{};    // CON, VIA1 .. VIA4
    int16_t HighResiLayerIndex = 0;            // HR
};

// The wire roles the main window holds.
TWireRoles WireRolesOf(const TMainFormData& data);

// Sets ViaOnly of every structure and leaves WireTraceEnable on only the first (largest) cut of
// each via or contact cell. Every WireTraceEnable is set again first, so cuts cleared under
// earlier roles take part again.
void SearchViaHole(TGDS2Stream& stream, const TWireRoles& roles);
