/*
 * Marks via and contact cells among structures of hierarchy 0 and thins their cuts for the wire
 * trace. SearchViaHole turns the trace on for every shape. Then, for each structure of hierarchy
 * 0, it sets ViaOnly and, when TraceStartCutKind finds a via pattern, keeps the trace only on the
 * first shape of that cut layer. The hierarchy values must be computed before this pass.
 */
#include "layoutdb/ViaCells.h"

#include "layoutdb/MainFormData.h"

namespace {

// Layer slot of a role, -1 when the role has no layer.
int RoleSlot(int16_t roleIndex)
{
    // Any value outside 1..LayerSlotCount, 0 included, gives -1.
    return (roleIndex >= 1 && roleIndex <= LayerSlotCount) ? roleIndex - 1 : -1;
}

int32_t RoleCount(const TSTRUCTURE& s, int16_t roleIndex)
{
    const int slot = RoleSlot(roleIndex);
    return slot < 0 ? 0 : s.ShapesCountByLayer(slot);
}

// The cut role (0 = CON, 1 .. 4 = VIA1 .. VIA4) whose cuts join the cell's single shapes on the
// layers below and above it, -1 when the cell is no such via cell.
int TraceStartCutKind(const TSTRUCTURE& s, const TWireRoles& roles)
{
    auto poly = [&](size_t i) { return RoleCount(s, roles.PolyLayerIndex[i]); };
    auto metal = [&](size_t i) { return RoleCount(s, roles.MetalLayerIndex[i]); };
    auto cut = [&](size_t i) { return RoleCount(s, roles.ViaLayerIndex[i]); };
    // A contact needs one ME1 shape, at least two CON cuts, and either one shape on PLY1 or PLY2,
    // or no PLY1 shape at all. The contact test runs before the via tests, and the lowest VIA
    // level that matches wins.
    if (metal(0) == 1 && (poly(0) == 1 || poly(1) == 1 || poly(0) == 0) && cut(0) >= 2)
        return 0;
    for (size_t k = 1; k < roles.ViaLayerIndex.size(); ++k) {
        if (metal(k - 1) == 1 && metal(k) == 1 && cut(k) >= 2)
            return static_cast<int>(k);
    }
    return -1;
}

bool HoldsOnlyOneCutLayer(const TSTRUCTURE& s, const TWireRoles& roles)
{
    for (const int16_t role : roles.PolyLayerIndex) {
        if (RoleCount(s, role) != 0)
            return false;
    }
    for (const int16_t role : roles.MetalLayerIndex) {
        if (RoleCount(s, role) != 0)
            return false;
    }
    // This counts cut layers that hold shapes, not the shapes themselves: many cuts on one cut
    // layer, with nothing on any poly or metal layer, count as 1.
    int cutLayersUsed = 0;
    for (const int16_t role : roles.ViaLayerIndex)
        cutLayersUsed += RoleCount(s, role) > 0 ? 1 : 0;
    return cutLayersUsed == 1;
}

} // namespace

TWireRoles WireRolesOf(const TMainFormData& data)
{
    TWireRoles roles;
    roles.PolyLayerIndex = data.PolyLayerIndex;
    roles.MetalLayerIndex = data.MetalLayerIndex;
    roles.ViaLayerIndex = data.ViaLayerIndex;
    roles.HighResiLayerIndex = data.HighResiLayerIndex;
    return roles;
}

void SearchViaHole(TGDS2Stream& stream, const TWireRoles& roles)
{
    for (TSTRUCTURE& s : stream.Structures) {
        s.Shapes.EnableWireTraceOfAll();
    }
    // When PLY1, CON and ME1 all have no layer, the pass ends after re-enabling the trace, and
    // every ViaOnly keeps its earlier value.
    if (RoleSlot(roles.PolyLayerIndex[0]) < 0 && RoleSlot(roles.ViaLayerIndex[0]) < 0 &&
        RoleSlot(roles.MetalLayerIndex[0]) < 0)
        return;
    for (TSTRUCTURE& s : stream.Structures) {
        if (s.hierarchy != 0) {
            s.ViaOnly = false;
            continue;
        }
        s.ViaOnly = HoldsOnlyOneCutLayer(s, roles);
        const int kind = TraceStartCutKind(s, roles);
        if (kind < 0)
            continue;
        const TShapeList::Range cuts = s.ShapesByLayer(RoleSlot(roles.ViaLayerIndex[static_cast<size_t>(kind)]));
        // i == 0 keeps the first cut in the range traced and clears all the others.
        for (size_t i = 0; i < cuts.size(); ++i)
            s.Shapes.SetWireTraceEnable(cuts.FirstPosition() + i, i == 0);
    }
}
